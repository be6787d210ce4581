#include "net/http/HttpRequestDecoder.h"

#include <gtest/gtest.h>

#include "support/DecoderTesting.h"
#include "net/http/HttpError.h"

namespace wirepath {
namespace {

using test::TestChannel;

constexpr std::string_view kPipelinedStream =
    "GET /a?x=1 HTTP/1.1\r\nHost: example.test\r\nX-Mixed-Case: v1\r\nx-mixed-case: v2\r\nX-Empty:\r\n\r\n"
    "POST /upload HTTP/1.1\r\nHost: example.test\r\nContent-Length: 5\r\n\r\nhello"
    "put /chunks HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nwiki\r\n5;ext=1\r\npedia\r\n0\r\nX-Trailer: t\r\n\r\n";

std::vector<Message> expectedMessages() {
    return {
        RequestHead{"GET", "/a?x=1", {1, 1}, {{"Host", "example.test"}, {"X-Mixed-Case", "v1"}, {"x-mixed-case", "v2"}, {"X-Empty", ""}}},
        RequestEnd{},
        RequestHead{"POST", "/upload", {1, 1}, {{"Host", "example.test"}, {"Content-Length", "5"}}},
        ByteBuffer::copyOf("hello"),
        RequestEnd{},
        RequestHead{"PUT", "/chunks", {1, 0}, {{"Transfer-Encoding", "chunked"}}},
        ByteBuffer::copyOf("wikipedia"),
        RequestEnd{HttpHeaders{{"X-Trailer", "t"}}},
    };
}

TEST(HttpRequestDecoderTest, DecodesPipelinedRequestsHoweverTheBytesAreSplit) {
    // Lower-case methods are not HTTP; llhttp refuses them, so the third request is sent upper case.
    std::string stream(kPipelinedStream);
    stream.replace(stream.find("put"), 3, "PUT");
    test::forEachSplit(stream, [](const std::vector<std::string_view>& pieces) {
        TestChannel ch{std::make_shared<HttpRequestDecoder>()};
        for (auto piece : pieces) ch.writeInbound(piece);
        EXPECT_EQ(test::collectInbound(ch), expectedMessages()) << "pieces: " << pieces.size();
        EXPECT_TRUE(ch.takeErrors().empty());
    });
}

TEST(HttpRequestDecoderTest, MalformedRequestsFireTheirErrorOnce) {
    struct Case {
        std::string_view name;
        std::string_view bytes;
        HttpErrc expected;
    };
    const Case cases[] = {
        {"version letters", "GET / HTTP/1.x\r\n\r\n", HttpErrc::invalidVersion},
        {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", HttpErrc::invalidHeaderToken},
        {"bad content length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", HttpErrc::invalidContentLength},
        {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", HttpErrc::invalidChunkSize},
        // 2^64 - 1 fits llhttp's count but no signed byte count: a chunk that would never end.
        {"chunk size past 2^63 - 1", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\n",
         HttpErrc::invalidChunkSize},
        {"content length past 2^63 - 1", "POST / HTTP/1.1\r\nContent-Length: 18446744073709551615\r\n\r\n",
         HttpErrc::invalidContentLength},
        {"no token for a method", "G@T / HTTP/1.1\r\n\r\n", HttpErrc::invalidMethod},
        {"head over the bound", "GET / HTTP/1.1\r\nX-Big: 0123456789012345678901234567890123456789\r\n\r\n",
         HttpErrc::headerSectionTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel ch{std::make_shared<HttpRequestDecoder>(HttpDecoderOptions{.maximumHeadSize = 48})};
        ch.writeInbound(c.bytes);
        ch.writeInbound("GET / HTTP/1.1\r\n\r\n");  // ignored after the error
        auto errors = ch.takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errorIs(errors[0], c.expected)) << describe(errors[0]);
        for (auto& message : test::collectInbound(ch)) EXPECT_FALSE(std::holds_alternative<RequestEnd>(message));
    }
}

// Requests that two parsers could frame differently (request smuggling) are refused whatever their
// method, the ones llhttp does not know included.
TEST(HttpRequestDecoderTest, AmbiguousFramingIsRefusedForEveryMethod) {
    const std::string_view framings[] = {
        "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n0\r\n\r\n",
        "Content-Length: 4\r\nContent-Length: 5\r\n\r\nabcde",
        "Content-Length: 4, 5\r\n\r\nabcde",
        "Transfer-Encoding: chunked, identity\r\n\r\n0\r\n\r\n",
        "Transfer-Encoding : chunked\r\n\r\n0\r\n\r\n",
        "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffff\r\n",
        "Transfer-Encoding: chunked\r\n\r\n4 x\r\nabcd\r\n0\r\n\r\n",
        "Content-Length: -1\r\n\r\n",
    };
    for (std::string method : {"POST", "QUERY"}) {
        for (auto framing : framings) {
            SCOPED_TRACE(method + " " + std::string(framing));
            TestChannel ch{std::make_shared<HttpRequestDecoder>()};
            ch.writeInbound(method + " / HTTP/1.1\r\nHost: a\r\n" + std::string(framing));
            ch.writeInbound("GET /smuggled HTTP/1.1\r\nHost: a\r\n\r\n");
            EXPECT_EQ(ch.takeErrors().size(), 1u);
            for (auto& message : test::collectInbound(ch)) {
                if (auto* head = std::get_if<RequestHead>(&message)) {
                    EXPECT_NE(head->uri, "/smuggled");
                }
            }
        }
    }
}

TEST(HttpRequestDecoderTest, AnyMethodTokenIsCarriedAsSentWithItsBody) {
    TestChannel ch{std::make_shared<HttpRequestDecoder>()};
    // Pipelined in one read, the second method split across two reads.
    ch.writeInbound("QUERY /q HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabcget / HTTP/1.1\r\nHost: a\r\n\r\nFO");
    ch.writeInbound("O-BAR /x HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n");
    std::vector<std::string> methods;
    std::string bodies;
    std::size_t ends = 0;
    for (auto& message : test::collectInbound(ch)) {
        if (auto* head = std::get_if<RequestHead>(&message)) methods.push_back(head->method);
        if (auto* bytes = std::get_if<ByteBuffer>(&message)) bodies += bytes->toString();
        if (std::holds_alternative<RequestEnd>(message)) ++ends;
    }
    EXPECT_EQ(methods, (std::vector<std::string>{"QUERY", "get", "FOO-BAR"}));
    EXPECT_EQ(bodies, "abchi");
    EXPECT_EQ(ends, 3u);
    EXPECT_TRUE(ch.takeErrors().empty());
}

TEST(HttpRequestDecoderTest, ConnectStopsParsingAndHandsTheTunnelBytesOnAtRemoval) {
    TestChannel ch{std::make_shared<HttpRequestDecoder>()};
    ch.writeInbound("CONNECT example.test:443 HTTP/1.1\r\nHost: example.test:443\r\n\r\n\x16\x03\x01");
    ch.writeInbound("GET / HTTP/1.1\r\n\r\n");  // tunnel bytes, not a request
    auto messages = test::collectInbound(ch);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(messages[0]).method, "CONNECT");
    EXPECT_EQ(std::get<RequestHead>(messages[0]).uri, "example.test:443");

    auto removed = ch.pipeline().removeHandler<HttpRequestDecoder>();
    ch.runPendingTasks();
    EXPECT_TRUE(removed.isDone());
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "\x16\x03\x01GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(ch.takeErrors().empty());
}

TEST(HttpRequestDecoderTest, AnUpgradeThatDoesNotHappenLetsTheNextRequestThrough) {
    TestChannel ch{std::make_shared<HttpRequestDecoder>()};
    ch.writeInbound("GET /ws HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n");
    ch.writeInbound("GET /next HTTP/1.1\r\n\r\n");
    auto messages = test::collectInbound(ch);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(std::get<RequestHead>(messages[2]).uri, "/next");
}

TEST(HttpRequestDecoderTest, InputEndingInsideAMessageIsAnIncompleteMessageAndBetweenTwoIsNoError) {
    struct Case {
        const char* name;
        const char* input;
        bool incomplete;
    };
    for (const Case& given : {Case{"inside a body", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", true},
                              Case{"inside the next method", "GET / HTTP/1.1\r\n\r\nGE", true},
                              Case{"after a whole request", "GET / HTTP/1.1\r\n\r\n", false},
                              Case{"after a whole upload", "POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", false}}) {
        SCOPED_TRACE(given.name);
        TestChannel ch{std::make_shared<HttpRequestDecoder>()};
        ch.writeInbound(given.input);
        ch.closeFromPeer();
        auto errors = ch.takeErrors();
        ASSERT_EQ(errors.size(), given.incomplete ? 1u : 0u);
        if (given.incomplete) {
            EXPECT_TRUE(errorIs(errors[0], HttpErrc::incompleteMessage));
        }
    }
}

}  // namespace
}  // namespace wirepath
