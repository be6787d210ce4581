#include "App/Model/Events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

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


// ---- the poll reply written and read straight from the records ----

foundation::UUID uuidNumbered(std::uint8_t n) {
    foundation::UUID::Bytes bytes{};
    bytes.fill(n);
    bytes[6] = 0x40 | (n & 0x0F);
    return foundation::UUID(bytes);
}

HTTP::Metrics fullMetrics() {
    HTTP::Metrics m;
    m.requestStartDate = foundation::Date{700000000.125};
    m.requestEndDate = foundation::Date{700000000.25};
    m.responseStartDate = foundation::Date{700000000.5};
    m.responseEndDate = foundation::Date{700000001};
    m.countOfRequestBodyBytesSent = 12;
    m.countOfResponseBodyBytesReceived = 70000;
    m.localAddress = "127.0.0.1";
    m.localPort = 51234;
    m.remoteAddress = "::1";
    m.remotePort = 443;
    m.networkProtocolName = "http/1.1";
    m.responseInterval = 0.875;
    return m;
}

Proxy requestEvent(std::uint8_t n, HTTP::Body body = HTTP::Body::none(), std::optional<Family> family = std::nullopt) {
    Event::Request e;
    e.uuid = uuidNumbered(n);
    e.target = {"example.test", 8443, true};
    e.request.uri = "/search?q=" + std::to_string(n);
    e.request.method = "POST";
    e.request.version = HTTP::Version::http11;
    e.request.headers = {{"Host", "example.test:8443"}, {"Content-Type", "application/json"}, {"Accept", "*/*"}};
    e.request.body = std::move(body);
    e.request.family = family;
    e.metrics = fullMetrics();
    return {e};
}

Proxy responseEvent(std::uint8_t n, HTTP::Body body, std::optional<Family> family) {
    Event::Response e;
    e.uuid = uuidNumbered(n);
    e.response.status = 200;
    e.response.version = HTTP::Version::http20;
    e.response.headers = {{"content-type", "text/html; charset=utf-8"}, {"content-length", "5"}};
    e.response.body = std::move(body);
    e.response.family = family;
    e.metrics = fullMetrics();
    return {e};
}

Proxy openEvent(std::uint8_t n, bool closed) {
    Event::WebSocketOpen e;
    e.channelUUID = uuidNumbered(n);
    e.target = {"ws.example.test", 80, false};
    e.uri = "/socket";
    e.metrics.localAddress = "127.0.0.1";
    e.metrics.localPort = 40000;
    e.metrics.openDate = foundation::Date{1000};
    if (closed) e.metrics.closeDate = foundation::Date{2000};
    return {e};
}

Proxy messageEvent(std::uint8_t n, Direction direction, foundation::Data data) {
    return {Event::WebSocketMessage{uuidNumbered(n), direction, std::move(data), foundation::Date{-5.5}}};
}

Proxy logEvent(std::uint8_t n, std::optional<std::string> address) {
    LogItem item;
    item.uuid = uuidNumbered(n);
    item.level = LogLevel::error;
    item.event = LogEvent::bodyNotCopied;
    item.date = foundation::Date{42};
    item.address = std::move(address);
    return {Event::Log{item}};
}

// What a reply's events are, as the keyed coding through the value tree writes them.
foundation::Data treeBytes(const std::vector<Proxy>& events) {
    return foundation::toBinaryPropertyList(foundation::encode(events));
}

void expectSameReply(const PollReply& direct, const PollReply& tree) {
    EXPECT_EQ(direct.skippedCount, tree.skippedCount);
    EXPECT_EQ(direct.skipReasons, tree.skipReasons);
    EXPECT_EQ(treeBytes(direct.events), treeBytes(tree.events));
}

std::vector<std::pair<std::string, std::vector<Proxy>>> replyBatches() {
    const foundation::Data large(200000, 0xAB);
    Proxy bare = requestEvent(9);
    auto& bareRequest = std::get<Event::Request>(bare.value);
    bareRequest.metrics = HTTP::Metrics{};
    bareRequest.request.headers.clear();
    bareRequest.request.uri.clear();
    Proxy unicode = requestEvent(10, HTTP::Body::inlineData({'o', 'k'}, Family::text), Family::text);
    auto& unicodeRequest = std::get<Event::Request>(unicode.value);
    unicodeRequest.target.host = "bücher.example";
    unicodeRequest.request.uri = "/wiki/日本語?emoji=😀";
    unicodeRequest.request.headers.push_back({"X-Note", "naïve café — a longer value past thirty-two bytes ✓"});
    unicodeRequest.request.headers.push_back({"X-Broken", std::string("a\xC3(b\xF0\x9F\x98", 7)});
    Proxy extremes = responseEvent(11, HTTP::Body::inlineData(large, Family::media, std::numeric_limits<std::int64_t>::max()),
                                   Family::media);
    auto& extremeResponse = std::get<Event::Response>(extremes.value);
    extremeResponse.response.status = -1;
    extremeResponse.metrics.countOfRequestBodyBytesSent = std::numeric_limits<std::int64_t>::min();
    extremeResponse.metrics.countOfResponseBodyBytesReceived = 0x100000000;
    extremeResponse.metrics.localPort = 0xFFFF;
    extremeResponse.metrics.remotePort = 0x10000;
    extremeResponse.metrics.responseInterval = std::numeric_limits<double>::quiet_NaN();
    Proxy keyTexts = requestEvent(12);
    auto& keyRequest = std::get<Event::Request>(keyTexts.value);
    keyRequest.request.headers = {{"uri", "data"}, {"_0", "none"}, {"name", "value"}, {"request", "1.1"}};
    keyRequest.target.host = "metrics";

    std::vector<Proxy> many;
    for (int i = 0; i < 1200; ++i) many.push_back(requestEvent(static_cast<std::uint8_t>(i), HTTP::Body::none(), Family::json));
    return {
        {"empty", {}},
        {"one small event", {Proxy{Event::WebSocketClose{uuidNumbered(1), foundation::Date{3}}}}},
        {"every kind",
         {requestEvent(1, HTTP::Body::inlineData({'{', '}'}, Family::json), Family::json),
          responseEvent(1, HTTP::Body::file(uuidNumbered(2), Family::html, 5), Family::html),
          responseEvent(3, HTTP::Body::none(), std::nullopt), openEvent(4, false), openEvent(4, true),
          messageEvent(4, Direction::incoming, {0, 1, 2, 0xFF}), messageEvent(4, Direction::outgoing, {}),
          Proxy{Event::WebSocketClose{uuidNumbered(4), foundation::Date{-1e9}}}, logEvent(5, "host.example"),
          logEvent(6, std::nullopt)}},
        {"missing optional fields", {bare}},
        {"unicode and broken text", {unicode}},
        {"large body and extreme numbers", {extremes}},
        {"values spelled like keys", {keyTexts}},
        {"a null marker as a header value",
         {requestEvent(13), [] {
              Proxy p = requestEvent(14);
              std::get<Event::Request>(p.value).request.headers.push_back({"X-Odd", "$null"});
              return p;
          }()}},
        {"more objects than two-byte references name", many},
    };
}

TEST(PollReplyTest, DirectWriterMakesTheTreeEncodingsBytes) {
    for (const auto& [name, events] : replyBatches()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(encodePollReply(events), treeBytes(events));
    }
}

TEST(PollReplyTest, DirectReaderReadsWhatTheTreeReaderReads) {
    for (const auto& [name, events] : replyBatches()) {
        SCOPED_TRACE(name);
        const foundation::Data bytes = encodePollReply(events);
        const PollReply direct = decodePollReply(bytes);
        const PollReply tree = decodePollReplyFromTree(bytes);
        expectSameReply(direct, tree);
        // Only the header value that reads back as a null is lost.
        if (name == "a null marker as a header value") {
            EXPECT_EQ(direct.events.size(), 1u);
            EXPECT_EQ(direct.skippedCount, 1u);
        } else {
            EXPECT_EQ(treeBytes(direct.events), bytes);
        }
    }
}

// Replies in shapes the tunnel does not write: the direct reader hands them to the tree reader, which
// decodes or skips what it can; both give the same.
TEST(PollReplyTest, OtherShapesReadAsTheTreeReaderReadsThem) {
    const Value close = closeEvent("websocketClose");
    auto withPayload = [](Object payload) { return Value(Object{{"websocketClose", Object{{"_0", std::move(payload)}}}}); };
    const std::string uuid = "0a0b0c0d-1111-4222-8333-444455556666";
    const std::vector<std::pair<std::string, foundation::Data>> cases{
        {"an extra key", foundation::toBinaryPropertyList(Array{withPayload(
                             Object{{"channelUUID", uuid}, {"date", foundation::Date{1}}, {"extra", 1}})})},
        {"a date as a number", foundation::toBinaryPropertyList(Array{withPayload(
                                   Object{{"channelUUID", uuid}, {"date", 12.5}}), close})},
        {"a missing key", foundation::toBinaryPropertyList(Array{withPayload(Object{{"channelUUID", uuid}}), close})},
        {"an explicit null where a value is required",
         foundation::toBinaryPropertyList(Array{withPayload(Object{{"channelUUID", uuid}, {"date", nullptr}}), close})},
        {"two cases", foundation::toBinaryPropertyList(Array{
                          Value(Object{{"websocketClose", Object{}}, {"log", Object{}}}), close})},
        {"a bad UUID", foundation::toBinaryPropertyList(Array{withPayload(
                           Object{{"channelUUID", "not-a-uuid"}, {"date", foundation::Date{1}}}), close})},
        {"an unknown log event", [] {
             Proxy p = logEvent(1, std::nullopt);
             Value v = foundation::encode(p);
             v.get<Object>()->find("log")->get<Object>()->find("_0")->get<Object>()->find("item")->get<Object>()->set("event", 999);
             return foundation::toBinaryPropertyList(Array{v});
         }()},
        {"XML", [&] {
             const std::string xml = foundation::toXMLPropertyList(Array{close});
             return foundation::Data(xml.begin(), xml.end());
         }()},
        {"a root that is no array", foundation::toBinaryPropertyList(Value(Object{}))},
        {"no property list", {'n', 'o', 'p', 'e'}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::optional<PollReply> tree;
        try {
            tree = decodePollReplyFromTree(bytes);
        } catch (const foundation::DecodingError&) {
        }
        if (!tree) {
            EXPECT_THROW(decodePollReply(bytes), foundation::DecodingError);
            continue;
        }
        expectSameReply(decodePollReply(bytes), *tree);
    }
}

// Damage anywhere in a written reply: the readers agree on every event, or both refuse the reply.
TEST(PollReplyTest, DamagedRepliesReadAlike) {
    const foundation::Data good = encodePollReply(std::get<1>(replyBatches()[2]));
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const std::uint8_t change : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
            foundation::Data bad = good;
            bad[at] ^= change;
            std::optional<PollReply> tree;
            try {
                tree = decodePollReplyFromTree(bad);
            } catch (const foundation::DecodingError&) {
            }
            SCOPED_TRACE("byte " + std::to_string(at));
            if (!tree) {
                EXPECT_THROW(decodePollReply(bad), foundation::DecodingError);
                continue;
            }
            expectSameReply(decodePollReply(bad), *tree);
        }
    }
}

}  // namespace
}  // namespace tarn::Events
