#include "Handlers/WebSocketUpgrader.h"

#include <gtest/gtest.h>

#include "../ProxyTestSupport.h"
#include "Handlers/IdleChannelCloser.h"
#include "PipelineAssembly.h"
#include "WebSocketTestSupport.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "net/http/HttpServerPipelineHandler.h"
#include "net/http/HttpServerProtocolErrorHandler.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using foundation::Object;
using test::frameBytes;
using test::kMask;
using test::TestChannel;
using namespace std::chrono_literals;
using namespace std::string_literals;

const Target kTarget{.host = "origin.test", .port = 80, .isSSL = false};

RequestHead request(HttpHeaders headers) { return {.method = "GET", .uri = "/chat", .version = {}, .headers = std::move(headers)}; }
ResponseHead response(int status, HttpHeaders headers = {}) {
    return {.version = {}, .status = status, .reason = "", .headers = std::move(headers)};
}
// Whether the future has succeeded by now; a test never blocks on one.
bool succeeded(const Future<void>& future) {
    bool result = false;
    future.whenComplete([&](const Result<void>& outcome) { result = outcome.isSuccess(); });
    return result;
}
bool failed(const Future<void>& future) {
    bool result = false;
    future.whenComplete([&](const Result<void>& outcome) { result = !outcome.isSuccess(); });
    return result;
}

const HttpHeaders kUpgradeHeaders{{"Connection", "keep-alive, Upgrade"}, {"Upgrade", "WebSocket"}};
const HttpHeaders kAccepted{{"Connection", "upgrade"}, {"Upgrade", "websocket"}};

TEST(WebSocketUpgraderTest, UpgradeTestReadsConnectionTokensAndOnlyTheFirstProtocol) {
    struct Case {
        std::string_view name;
        HttpHeaders headers;
        bool expected;
    };
    const Case cases[] = {
        {"keep-alive and Upgrade, WebSocket", kUpgradeHeaders, true},
        {"tokens in two connection fields, tab-padded", {{"connection", "keep-alive"}, {"CONNECTION", "\tupgrade "}, {"upgrade", "websocket"}}, true},
        {"websocket before h2c", {{"Connection", "Upgrade"}, {"Upgrade", "websocket, h2c"}}, true},
        {"h2c before websocket", {{"Connection", "Upgrade"}, {"Upgrade", "h2c, websocket"}}, false},
        {"no upgrade token in connection", {{"Connection", "keep-alive"}, {"Upgrade", "websocket"}}, false},
        {"no connection field", {{"Upgrade", "websocket"}}, false},
        {"no upgrade field", {{"Connection", "Upgrade"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WebSocketUpgrader::isWebSocketUpgrade(c.headers), c.expected);
    }
}

struct SingleChannel {
    SingleChannel()
        : proxy(test::makeTestProxy()),
          delegate(std::make_shared<test::WebSocketRecordingDelegate>()),
          upgrader(std::make_shared<WebSocketUpgrader>(peer.channelPtr(), proxy, kTarget)),
          channel(upgrader) {
        proxy->setDelegate(delegate);
    }
    TestChannel peer;
    std::shared_ptr<Proxy> proxy;
    std::shared_ptr<test::WebSocketRecordingDelegate> delegate;
    std::shared_ptr<WebSocketUpgrader> upgrader;
    TestChannel channel;
};

TEST(WebSocketUpgraderTest, ExtensionOffersAreRemovedFromEveryRequest) {
    SingleChannel s;
    s.channel.writeInbound(request({{"Sec-WebSocket-Extensions", "permessage-deflate"},
                                    {"Connection", "Upgrade"},
                                    {"sec-websocket-EXTENSIONS", "x-webkit-deflate-frame"},
                                    {"Upgrade", "websocket"}}));
    EXPECT_EQ(s.channel.readInbound<RequestHead>()->headers, (HttpHeaders{{"Connection", "Upgrade"}, {"Upgrade", "websocket"}}));
    s.channel.writeInbound(RequestEnd{});
    s.channel.writeOutbound(response(200));
    s.channel.writeOutbound(ResponseEnd{});
    EXPECT_TRUE(s.channel.readInbound<RequestEnd>());

    s.channel.writeInbound(request({{"Host", "origin.test"}, {"Sec-WebSocket-Extensions", "a"}}));
    EXPECT_EQ(s.channel.readInbound<RequestHead>()->headers, (HttpHeaders{{"Host", "origin.test"}}))
        << "an ordinary request loses the header too";
}

// Each exchange that is not an accepted WebSocket upgrade leaves the connection in HTTP, and the next
// request on it is examined afresh.
TEST(WebSocketUpgraderTest, ExchangesThatAreNotAcceptedUpgradesStayHTTP) {
    struct Case {
        std::string_view name;
        HttpHeaders requestHeaders;
        ResponseHead response;
    };
    const Case cases[] = {
        {"upgrade answered 200", kUpgradeHeaders, response(200)},
        {"upgrade answered 401", kUpgradeHeaders, response(401)},
        {"101 without an upgrade header", kUpgradeHeaders, response(101, {{"Connection", "upgrade"}})},
        {"101 to another protocol", kUpgradeHeaders, response(101, {{"Connection", "upgrade"}, {"Upgrade", "h2c"}})},
        {"101 to a request that asked for none", {{"Host", "origin.test"}}, response(101, kAccepted)},
    };
    SingleChannel s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.channel.writeInbound(request(c.requestHeaders));
        s.channel.writeInbound(ByteBuffer::copyOf("body"));
        s.channel.writeInbound(RequestEnd{});
        EXPECT_TRUE(std::holds_alternative<WebSocketUpgrader::AwaitingResponse>(s.upgrader->state()));
        s.channel.writeOutbound(c.response);
        s.channel.writeOutbound(ByteBuffer::copyOf("answer"));
        auto ended = s.channel.writeOutbound(ResponseEnd{});
        EXPECT_TRUE(succeeded(ended));
        EXPECT_TRUE(std::holds_alternative<WebSocketUpgrader::AwaitingRequest>(s.upgrader->state()));
        int passed = 0;
        while (s.channel.readInboundMessage()) ++passed;
        while (s.channel.readOutboundMessage()) ++passed;
        EXPECT_EQ(passed, 6);
    }
    EXPECT_TRUE(s.delegate->logs.empty());
    EXPECT_TRUE(s.channel.isActive());
}

TEST(WebSocketUpgraderTest, PartsOutOfOrderAreLoggedAndDroppedWithoutChangingState) {
    SingleChannel s;
    s.channel.writeInbound(ByteBuffer::copyOf("stray body"));
    s.channel.writeInbound(RequestEnd{});
    EXPECT_TRUE(failed(s.channel.writeOutbound(response(200)))) << "a dropped write's promise fails";

    s.channel.writeInbound(request(kUpgradeHeaders));
    s.channel.writeOutbound(ByteBuffer::copyOf("body before a head"));
    s.channel.writeInbound(RequestEnd{});
    s.channel.writeInbound(request({}));  // pipelined before the response
    s.channel.writeOutbound(ResponseEnd{});

    EXPECT_TRUE(std::holds_alternative<WebSocketUpgrader::AwaitingResponse>(s.upgrader->state()));
    EXPECT_TRUE(s.channel.readInbound<RequestHead>());
    EXPECT_TRUE(s.channel.readInbound<RequestEnd>());
    EXPECT_FALSE(s.channel.readInboundMessage());
    EXPECT_FALSE(s.channel.readOutboundMessage());
    EXPECT_EQ(s.delegate->logs, std::vector<LogEvent>(6, LogEvent::websocketUpgraderIncorrectState));
    EXPECT_TRUE(s.channel.isActive());
}

TEST(WebSocketUpgraderTest, AnAnswerBeforeTheRequestsEndPassesAndTheRestOfTheRequestFollows) {
    struct Case {
        std::string_view name;
        bool requestEndsFirst;  // ... before the early answer's own end
    };
    for (const Case& c : {Case{"answer ends last", true}, Case{"request ends last", false}}) {
        SCOPED_TRACE(c.name);
        SingleChannel s;
        s.channel.writeInbound(request(kUpgradeHeaders));
        s.channel.writeInbound(ByteBuffer::copyOf("upload, part one"));
        // Even a 101 that would accept the upgrade is an ordinary answer this early.
        s.channel.writeOutbound(response(101, kAccepted));
        s.channel.writeOutbound(ByteBuffer::copyOf("too large"));
        s.channel.writeInbound(ByteBuffer::copyOf("upload, part two"));
        if (c.requestEndsFirst) s.channel.writeInbound(RequestEnd{});
        EXPECT_TRUE(succeeded(s.channel.writeOutbound(ResponseEnd{})));
        if (!c.requestEndsFirst) s.channel.writeInbound(RequestEnd{});

        EXPECT_TRUE(std::holds_alternative<WebSocketUpgrader::AwaitingRequest>(s.upgrader->state()));
        int passed = 0;
        while (s.channel.readInboundMessage()) ++passed;
        while (s.channel.readOutboundMessage()) ++passed;
        EXPECT_EQ(passed, 7) << "every part of both messages passed";
        EXPECT_TRUE(s.delegate->logs.empty());

        // The next exchange on the connection is examined afresh.
        s.channel.writeInbound(request(kUpgradeHeaders));
        s.channel.writeInbound(RequestEnd{});
        EXPECT_TRUE(std::holds_alternative<WebSocketUpgrader::AwaitingResponse>(s.upgrader->state()));
    }
}

TEST(WebSocketUpgraderTest, AFailedSwitchIsLoggedAndClosesTheClient) {
    SingleChannel s;  // no glue handlers: the frame codec has nowhere to go
    s.channel.writeInbound(request(kUpgradeHeaders));
    s.channel.writeInbound(RequestEnd{});
    s.channel.writeOutbound(response(101, kAccepted));
    s.channel.writeOutbound(ResponseEnd{});
    EXPECT_EQ(s.delegate->logs, std::vector<LogEvent>{LogEvent::websocketUpgradeFailed});
    EXPECT_FALSE(s.channel.isActive());
}

// The real client and upstream pipelines of a plain connection, glued on in-memory channels.
struct Connection {
    Connection()
        : proxy(test::makeTestProxy(Object{{"closeIdleChannels", true}, {"idleChannelTimeout", 1.0}})),
          delegate(std::make_shared<test::WebSocketRecordingDelegate>()),
          client(std::vector<std::shared_ptr<ChannelHandler>>{
              std::make_shared<HttpResponseEncoder>(), std::make_shared<HttpRequestDecoder>(),
              std::make_shared<HttpServerPipelineHandler>(), std::make_shared<HttpServerProtocolErrorHandler>(),
              std::make_shared<IdleChannelCloser>(proxy)}) {
        proxy->setDelegate(delegate);
        auto spliced = spliceInterceptionPipelines(client.channel(), upstream.channel(), proxy, kTarget);
        settle();
        EXPECT_TRUE(succeeded(spliced));
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            client.runPendingTasks();
            upstream.runPendingTasks();
        }
    }
    std::shared_ptr<Proxy> proxy;
    std::shared_ptr<test::WebSocketRecordingDelegate> delegate;
    TestChannel client;
    TestChannel upstream;
};

const std::string kUpgradeRequest =
    "GET /chat HTTP/1.1\r\nHost: origin.test\r\nConnection: keep-alive, Upgrade\r\nUpgrade: WebSocket\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
    "Sec-WebSocket-Extensions: permessage-deflate\r\n\r\n";
const std::string kSwitchingProtocols =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

// Frames sent right behind the upgrade request and right behind the 101 arrive in the same reads
// as them; the switch hands both to the new frame decoders.
TEST(WebSocketUpgraderTest, SwitchKeepsTheBytesThatArriveWithTheUpgradeAndRelaysFramesAsSent) {
    Connection c;
    const std::string early = frameBytes(test::kText, true, "early from client", kMask);
    c.client.writeInbound(kUpgradeRequest + early);
    c.settle();
    std::string sent = c.upstream.readOutboundBytes();
    EXPECT_TRUE(sent.starts_with("GET /chat HTTP/1.1\r\n")) << sent;
    EXPECT_TRUE(sent.ends_with("\r\n\r\n")) << "the early frame waits for the switch: " << sent;
    EXPECT_EQ(sent.find("xtensions"), std::string::npos) << sent;

    const std::string greeting = frameBytes(test::kText, true, "early from origin");
    c.upstream.writeInbound(kSwitchingProtocols + greeting);
    c.settle();
    std::string answered = c.client.readOutboundBytes();
    EXPECT_TRUE(answered.starts_with("HTTP/1.1 101 Switching Protocols\r\n")) << answered;
    EXPECT_TRUE(answered.ends_with("\r\n\r\n" + greeting)) << answered;
    EXPECT_EQ(c.upstream.readOutboundBytes(), early);

    EXPECT_EQ(c.client.pipeline().names(),
              (std::vector<std::string>{"wirepath::WebSocketFrameEncoder", "wirepath::WebSocketFrameDecoder",
                                        "wirepath::WebSocketProtocolErrorHandler", "wirepath::WebSocketWriter",
                                        "wirepath::GlueHandler"}));
    EXPECT_EQ(c.upstream.pipeline().names(),
              (std::vector<std::string>{"wirepath::StatisticsHandler", "wirepath::ErrorHandler",
                                        "wirepath::WebSocketFrameEncoder", "wirepath::WebSocketFrameDecoder",
                                        "wirepath::GlueHandler"}));
    EXPECT_NE(std::find(c.delegate->logs.begin(), c.delegate->logs.end(), LogEvent::websocketUpgraded), c.delegate->logs.end());

    // Frames pass both ways as sent, a large one included; the idle closer has gone.
    const std::string fragment = frameBytes(test::kBinary, false, std::string(100000, 'b'), kMask);
    const std::string last = frameBytes(test::kContinuation, true, "!", kMask);
    c.client.writeInbound(fragment + last);
    c.settle();
    EXPECT_TRUE(c.upstream.readOutboundBytes() == fragment + last);
    const std::string reply = frameBytes(test::kText, true, std::string(20000, 'r'));
    c.upstream.writeInbound(reply);
    c.settle();
    EXPECT_TRUE(c.client.readOutboundBytes() == reply);
    c.client.advanceTime(10s);
    EXPECT_TRUE(c.client.isActive());

    ASSERT_EQ(c.delegate->opened.size(), 1u);
    EXPECT_EQ(c.delegate->opened[0].uri, "/chat");
    EXPECT_EQ(c.delegate->opened[0].metrics.localAddress, "127.0.0.1");
    EXPECT_EQ(c.delegate->opened[0].metrics.remotePort, 50000);
    // The two early messages were in flight together; each direction keeps its own order.
    ASSERT_EQ(c.delegate->messages.size(), 4u);
    std::vector<std::string> fromClient, toClient;
    for (const auto& message : c.delegate->messages) (message.isFromClient ? fromClient : toClient).push_back(message.data);
    EXPECT_EQ(fromClient, (std::vector<std::string>{"early from client", std::string(100000, 'b') + "!"}));
    EXPECT_EQ(toClient, (std::vector<std::string>{"early from origin", std::string(20000, 'r')}));
}

// A frame over the size limit from the client is answered with close 1009, and the connection ends.
TEST(WebSocketUpgraderTest, AnOversizedClientFrameClosesWithMessageTooBig) {
    Connection c;
    c.client.writeInbound(kUpgradeRequest);
    c.settle();
    c.upstream.writeInbound(kSwitchingProtocols);
    c.settle();
    c.client.readOutboundBytes();

    std::array<std::uint8_t, kWebSocketMaxHeaderLength> header{};
    std::size_t length = writeWebSocketFrameHeader(
        {.fin = true, .opcode = test::kBinary, .maskKey = kMask, .payloadLength = kWebSocketMaxFrameSize + 1}, header);
    c.client.writeInbound(std::string(reinterpret_cast<const char*>(header.data()), length));
    c.settle();
    EXPECT_EQ(c.client.readOutboundBytes(), "\x88\x02\x03\xf1"s);
    EXPECT_FALSE(c.client.isActive());
    EXPECT_FALSE(c.upstream.isActive());
    EXPECT_EQ(c.delegate->closed.size(), 1u);
}

}  // namespace
}  // namespace wirepath
