#include "net/http/HttpResponseDecoder.h"

#include <gtest/gtest.h>

#include "net/http/HttpError.h"
#include "support/DecoderTesting.h"

namespace wirepath {
namespace {

using test::TestChannel;

RequestHead request(std::string method) { return RequestHead{std::move(method), "/", {1, 1}, {}}; }

// A HEAD response announces a length but has no body; an interim 100 is dropped; then chunked.
constexpr std::string_view kResponses =
    "HTTP/1.1 200 OK\r\nContent-Length: 42\r\n\r\n"
    "HTTP/1.1 100 Continue\r\n\r\n"
    "HTTP/1.1 201 Created Here\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n"
    "HTTP/1.1 204 No Content\r\n\r\n";

TEST(HttpResponseDecoderTest, FramesResponsesByTheRequestsTheyAnswerHoweverTheBytesAreSplit) {
    test::forEachSplit(kResponses, [](const std::vector<std::string_view>& pieces) {
        TestChannel ch{std::make_shared<HttpResponseDecoder>()};
        ch.writeOutbound(request("HEAD"));
        ch.writeOutbound(request("POST"));
        ch.writeOutbound(request("DELETE"));
        for (auto piece : pieces) ch.writeInbound(piece);
        std::vector<Message> expected{
            ResponseHead{{1, 1}, 200, "OK", {{"Content-Length", "42"}}},
            ResponseEnd{},
            ResponseHead{{1, 1}, 201, "Created Here", {{"Transfer-Encoding", "chunked"}}},
            ByteBuffer::copyOf("abc"),
            ResponseEnd{},
            ResponseHead{{1, 1}, 204, "No Content", {}},
            ResponseEnd{},
        };
        EXPECT_EQ(test::collectInbound(ch), expected) << "pieces: " << pieces.size();
        EXPECT_TRUE(ch.takeErrors().empty());
    });
}

TEST(HttpResponseDecoderTest, ABodyWithoutFramingEndsWhenTheConnectionCloses) {
    TestChannel ch{std::make_shared<HttpResponseDecoder>()};
    ch.writeOutbound(request("GET"));
    ch.writeInbound("HTTP/1.0 200 OK\r\n\r\nsome bytes");
    ch.writeInbound(" and more");
    ch.closeFromPeer();
    std::vector<Message> expected{ResponseHead{{1, 0}, 200, "OK", {}}, ByteBuffer::copyOf("some bytes and more"), ResponseEnd{}};
    EXPECT_EQ(test::collectInbound(ch), expected);
    EXPECT_TRUE(ch.takeErrors().empty());
}

TEST(HttpResponseDecoderTest, ConnectSuccessStopsParsingAndHandsTheTunnelOn) {
    TestChannel ch{std::make_shared<HttpResponseDecoder>()};
    ch.writeOutbound(RequestHead{"CONNECT", "origin.test:443", {1, 1}, {}});
    ch.writeInbound("HTTP/1.1 200 Connection established\r\n\r\n\x16\x03\x03");
    auto messages = test::collectInbound(ch);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<ResponseHead>(messages[0]).status, 200);
    ch.pipeline().removeHandler<HttpResponseDecoder>();
    ch.runPendingTasks();
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "\x16\x03\x03");
}

TEST(HttpResponseDecoderTest, ASwitchingProtocolsResponseIsKeptAndWhatFollowsIsNotParsed) {
    TestChannel ch{std::make_shared<HttpResponseDecoder>()};
    ch.writeOutbound(request("GET"));
    ch.writeInbound("HTTP/1.1 101 Switching Protocols\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n\x81\x00");
    auto messages = test::collectInbound(ch);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<ResponseHead>(messages[0]).status, 101);
    EXPECT_TRUE(ch.takeErrors().empty());
}

TEST(HttpResponseDecoderTest, AHeadSectionAboveTheBoundIsAnError) {
    TestChannel ch{std::make_shared<HttpResponseDecoder>(HttpDecoderOptions{.maximumHeadSize = 1024})};
    ch.writeOutbound(request("GET"));
    ch.writeInbound("HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < 100; ++i) ch.writeInbound("X-Filler: 0123456789\r\n");
    auto errors = ch.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errorIs(errors[0], HttpErrc::headerSectionTooLarge));
}

}  // namespace
}  // namespace wirepath
