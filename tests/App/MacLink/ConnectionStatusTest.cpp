#include "App/MacLink/ConnectionStatus.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/PropertyList.h"

namespace tarn {
namespace {

using foundation::Data;
using foundation::Object;

TEST(ConnectionStatusTest, DecodesTheOneKeyForm) {
    struct Case {
        std::string_view name;
        foundation::Value plist;
        std::optional<std::string> expected;  // "idle", "connected", "error:<text>", or nothing for a failure
    };
    const Case cases[] = {
        {"connected", Object{{"connected", Object{}}}, "connected"},
        {"error with text", Object{{"error", Object{{"_0", "The Mac is not reachable."}}}}, "error:The Mac is not reachable."},
        {"idle beside an unknown key", Object{{"idle", Object{}}, {"other", 1}}, "idle"},
        {"empty", Object{}, std::nullopt},
        {"two cases", Object{{"idle", Object{}}, {"connected", Object{}}}, std::nullopt},
        {"capitalised", Object{{"Connected", Object{}}}, std::nullopt},
        {"error without text", Object{{"error", Object{}}}, std::nullopt},
    };
    auto describe = [](const ConnectionStatus& s) -> std::string {
        if (s.isIdle()) return "idle";
        if (s.isConnecting()) return "connecting";
        if (s.isConnected()) return "connected";
        return "error:" + s.error()->text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool xml : {false, true}) {
            const std::string text = foundation::toXMLPropertyList(c.plist);
            const Data data = xml ? Data(text.begin(), text.end()) : foundation::toBinaryPropertyList(c.plist);
            const auto status = decodeConnectionStatus(data);
            EXPECT_EQ(status ? std::optional(describe(*status)) : std::nullopt, c.expected);
        }
    }
    try {
        foundation::decode<ConnectionStatus>(Object{});
        FAIL() << "decoded";
    } catch (const foundation::DecodingError& e) {
        EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.");
    }
}

TEST(ConnectionStatusTest, RequestIsTheConnectionStatusKind) {
    const auto root = foundation::parsePropertyList(connectionStatusRequest());
    EXPECT_EQ(root, foundation::Value(Object{{"kind", Object{{"connectionStatus", Object{}}}}}));
    const auto bytes = connectionStatusRequest();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "bplist00");
    const ConnectionStatus error{ConnectionStatus::Error{"x"}};
    EXPECT_EQ(foundation::encode(error), foundation::Value(Object{{"error", Object{{"_0", "x"}}}}));
}

struct FakeLink final : TunnelLink {
    bool connected = true;
    std::vector<std::function<void(std::optional<Data>)>> pending;
    bool isTunnelConnected() const override { return connected; }
    bool sendProviderMessage(const Data&, std::function<void(std::optional<Data>)> reply) override {
        pending.push_back(std::move(reply));
        return true;
    }
};

TEST(ConnectionStatusTest, PollerKeepsAtMostOneRequestInFlight) {
    FakeLink link;
    auto now = std::chrono::steady_clock::time_point{};
    std::vector<std::string> applied;
    LinkStatusPoller poller(
        link, [&](const ConnectionStatus& s) { applied.push_back(s.isConnected() ? "connected" : "other"); },
        [&] { return now; });
    poller.pollStatus();
    poller.pollStatus();
    EXPECT_EQ(link.pending.size(), 1u);
    link.pending[0](foundation::toBinaryPropertyList(Object{{"connected", Object{}}}));
    EXPECT_EQ(applied, std::vector<std::string>{"connected"});
    poller.pollStatus();
    EXPECT_EQ(link.pending.size(), 2u);
    // An unanswered request stops holding back after the timeout; its late reply reaches nobody.
    now += LinkStatusPoller::replyTimeout;
    poller.pollStatus();
    EXPECT_EQ(link.pending.size(), 3u);
    link.pending[1](foundation::toBinaryPropertyList(Object{{"connected", Object{}}}));
    EXPECT_EQ(applied.size(), 1u);
    // Nothing leaves while the tunnel is not connected.
    link.pending[2](std::nullopt);
    link.connected = false;
    poller.pollStatus();
    EXPECT_EQ(link.pending.size(), 3u);
}

}  // namespace
}  // namespace tarn
