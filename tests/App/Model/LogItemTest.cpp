#include "App/Model/LogItem.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using foundation::Object;
using foundation::Value;

Object item(Value level, Value event) {
    return Object{{"uuid", "6F1C2A9E-0B3D-4E5F-8A7B-1C2D3E4F5A6B"},
                  {"level", std::move(level)},
                  {"event", std::move(event)},
                  {"date", foundation::Date{1.5}}};
}

TEST(LogItemTest, LevelsAndEventsAreTheirNumbers) {
    const LogItem decoded = foundation::decode<LogItem>(item(std::int64_t{2}, std::int64_t{57}));
    EXPECT_EQ(decoded.level, LogLevel::error);
    EXPECT_EQ(decoded.event, LogEvent::noRemoteAddress);
    EXPECT_EQ(text(decoded.event), "No remote address for channel");
    EXPECT_FALSE(decoded.address);
    for (auto [level, event] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 63}}) {
        SCOPED_TRACE(std::to_string(level) + "/" + std::to_string(event));
        EXPECT_THROW(foundation::decode<LogItem>(item(std::int64_t{level}, std::int64_t{event})),
                     foundation::DecodingError);
    }
}

TEST(LogItemTest, AddressIsWrittenOnlyWhenPresent) {
    LogItem logItem;
    EXPECT_FALSE(foundation::encode(logItem).get<Object>()->contains("address"));
    logItem.address = "";
    EXPECT_EQ(*foundation::encode(logItem).get<Object>()->find("address"), Value(""));
}

TEST(LogItemTest, EveryEventNumberHasItsText) {
    for (std::int64_t raw = 0; raw < logEventCount; ++raw) {
        const auto event = logEventFromRawValue(raw);
        ASSERT_TRUE(event) << raw;
        EXPECT_FALSE(text(*event).empty()) << raw;
    }
    EXPECT_FALSE(logEventFromRawValue(logEventCount));
    EXPECT_EQ(text(LogEvent::proxyStarted), "Proxy enabled");
    EXPECT_EQ(text(LogEvent::websocketUpgraderIncorrectState), "Websocket upgrader in incorrect state");
    EXPECT_EQ(text(LogEvent::tlsHandshakeFailed), "Error during TLS handshake");
}

}  // namespace
}  // namespace tarn
