#include "App/Model/Events.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/PropertyList.h"

namespace tarn::Events {
namespace {

using foundation::Array;
using foundation::Object;
using foundation::Value;

Value closeEvent(std::string_view caseKey) {
    return Object{{std::string(caseKey),
                   Object{{"_0", Object{{"channelUUID", "0A0B0C0D-1111-4222-8333-444455556666"},
                                        {"date", foundation::Date{10}}}}}}};
}

PollReply decodeReply(const Array& elements) {
    return decodePollReply(foundation::toBinaryPropertyList(Value(elements)));
}

TEST(EventsTest, CaseNamesAreExact) {
    struct Case {
        std::string_view key;
        bool decodes;
    };
    const Case cases[] = {
        {"websocketClose", true},
        {"WebsocketClose", false},
        {"webSocketClose", false},
        {"websocketclose", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const PollReply reply = decodeReply({closeEvent(c.key)});
        EXPECT_EQ(reply.events.size(), c.decodes ? 1u : 0u);
        EXPECT_EQ(reply.skippedCount, c.decodes ? 0u : 1u);
    }
}

TEST(EventsTest, PayloadContainerNeedsItsFirstItem) {
    Object missing{{"websocketClose", Object{{"_1", Object{}}}}};
    const PollReply reply = decodeReply({missing, closeEvent("websocketClose")});
    EXPECT_EQ(reply.skippedCount, 1u);
    ASSERT_EQ(reply.events.size(), 1u);
    const auto* close = std::get_if<Event::WebSocketClose>(&reply.events[0].value);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->date, foundation::Date{10});
}

TEST(EventsTest, EmptyAndMalformedReplies) {
    EXPECT_TRUE(decodeReply({}).events.empty());
    EXPECT_THROW(decodePollReply(foundation::toBinaryPropertyList(Value(Object{}))), foundation::DecodingError);
    EXPECT_THROW(decodePollReply({'n', 'o', 'p', 'e'}), foundation::DecodingError);
}

TEST(EventsTest, TransactionEventsUseTheSameCaseKeys) {
    Event::Response response;
    response.response.status = 204;
    const Value encoded = foundation::encode(Transaction{response});
    const auto& container = *encoded.get<Object>();
    ASSERT_TRUE(container.contains("response"));
    EXPECT_TRUE(container.find("response")->get<Object>()->contains("_0"));
    const Transaction back = foundation::decode<Transaction>(encoded);
    ASSERT_TRUE(std::holds_alternative<Event::Response>(back.value));
    EXPECT_EQ(std::get<Event::Response>(back.value).response.status, 204);
    EXPECT_THROW(foundation::decode<Transaction>(closeEvent("websocketClose")), foundation::DecodingError);
}

}  // namespace
}  // namespace tarn::Events
