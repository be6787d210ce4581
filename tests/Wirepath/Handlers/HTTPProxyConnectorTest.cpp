#include "Handlers/HTTPProxyConnector.h"

#include <gtest/gtest.h>

#include "net/Channel.h"
#include "net/http/HttpRequestEncoder.h"
#include "net/http/HttpResponseDecoder.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using namespace std::chrono_literals;
using test::TestChannel;
using Error = HTTPProxyConnector::Error;
using Kind = HTTPProxyConnector::Error::Kind;

// Behind the connector, writes when an error passes (as a TLS client sends its alert), in the same
// turn as the failure, before the closing channel tears the pipeline down.
class WritesOnError final : public ChannelHandler {
public:
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override {
        Promise<void> promise(ctx.eventLoop());
        ctx.writeAndFlush(ByteBuffer::copyOf("alert"), promise);
        lateWrite = promise.future();
        ctx.fireErrorCaught(std::move(error));
    }
    Future<void> lateWrite;
};

// The handshake as an upstream pipeline runs it: the real request encoder and response decoder in
// front of the connector, which takes them out when the tunnel stands.
struct Handshake {
    explicit Handshake(HttpHeaders fields = {}, EventLoop::Clock::duration timeout = 30s) {
        auto encoder = std::make_shared<HttpRequestEncoder>();
        auto decoder = std::make_shared<HttpResponseDecoder>();
        // The manual loop's clock starts at its epoch and moves only when the test moves it.
        connector = std::make_shared<HTTPProxyConnector>("origin.test", 8443, std::move(fields),
                                                         std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder},
                                                         EventLoop::Instant{} + timeout);
        channel = std::make_unique<TestChannel>(
            std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder, connector, lateWriter});
    }
    // A write from the handlers behind the connector, with or without a flush after it.
    Future<void> write(const std::string& bytes, bool flush) {
        Promise<void> promise(channel->loop());
        channel->pipeline().write(ByteBuffer::copyOf(bytes), promise);
        if (flush) channel->pipeline().flush();
        channel->runPendingTasks();
        return promise.future();
    }

    std::shared_ptr<HTTPProxyConnector> connector;
    std::shared_ptr<WritesOnError> lateWriter = std::make_shared<WritesOnError>();
    std::unique_ptr<TestChannel> channel;
};

std::optional<Error> connectorError(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

Kind kindOf(const Future<void>& future) {
    if (!future.isDone()) throw std::logic_error("the future is still pending");
    auto error = connectorError(future.waitResult().error());
    if (!error) throw std::logic_error("not a connector error");
    return error->kind();
}

TEST(HTTPProxyConnectorTest, AnyTwoHundredStandsTheTunnelAndReleasesHeldWritesWithTheirFlushBoundaries) {
    const std::string answers[] = {"HTTP/1.1 200 Connection established\r\n\r\n", "HTTP/1.1 204 No Content\r\n\r\n"};
    for (const std::string& answer : answers) {
        SCOPED_TRACE(answer);
        Handshake h(HttpHeaders{{"Proxy-Authorization", "Basic dTpw"}});
        EXPECT_EQ(h.channel->readOutboundBytes(), "CONNECT origin.test:8443 HTTP/1.1\r\nProxy-Authorization: Basic dTpw\r\n\r\n")
            << "the given fields only: no Host field";

        Future<void> one = h.write("one", true);
        Future<void> two = h.write("two", true);
        Future<void> three = h.write("three", false);
        EXPECT_EQ(h.channel->readOutboundBytes(), "") << "held until the tunnel stands";
        EXPECT_FALSE(one.isDone());

        // The answer and the server's first tunnel bytes arrive in one read.
        h.channel->writeInbound(answer + "server first");
        EXPECT_EQ(h.channel->readOutboundBytes(), "onetwo");
        EXPECT_TRUE(one.isDone() && two.isDone());
        EXPECT_FALSE(three.isDone()) << "written on release but, never flushed, still not sent";
        h.channel->pipeline().flush();
        h.channel->runPendingTasks();
        EXPECT_EQ(h.channel->readOutboundBytes(), "three");
        EXPECT_EQ(h.channel->readInbound<ByteBuffer>()->toString(), "server first");
        auto& pipeline = h.channel->pipeline();
        EXPECT_FALSE(pipeline.find<HttpRequestEncoder>() || pipeline.find<HttpResponseDecoder>() ||
                     pipeline.find<HTTPProxyConnector>())
            << "codec and connector have left";

        h.channel->writeOutbound(ByteBuffer::copyOf("four"));
        EXPECT_EQ(h.channel->readOutboundBytes(), "four");
        h.channel->advanceTime(60s);
        EXPECT_TRUE(h.channel->isActive()) << "the handshake timer was cancelled";
        EXPECT_TRUE(h.channel->takeErrors().empty());
    }
}

TEST(HTTPProxyConnectorTest, RefusalsFailHeldAndLaterWritesAndCloseTheChannel) {
    struct Case {
        const char* name;
        std::string answer;
        Kind expected;
        std::string descriptionStart;
    };
    const Case cases[] = {
        {"407", "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 6\r\n\r\ndenied",
         Kind::proxyAuthenticationRequired, "Proxy Authentication Required ("},
        {"403", "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n", Kind::invalidProxyResponseHead,
         "Invalid Proxy Response Head: HTTP/1.1 403 Forbidden [Content-Length: 0] ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handshake h;
        h.channel->readOutboundBytes();
        Future<void> held = h.write("ClientHello", true);
        h.channel->writeInbound(c.answer);

        ASSERT_TRUE(held.isDone());
        EXPECT_EQ(kindOf(held), c.expected);
        auto errors = h.channel->takeErrors();
        ASSERT_EQ(errors.size(), 1u) << "reported once, though the body follows the refusal";
        auto error = connectorError(errors[0]);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), c.expected);
        EXPECT_TRUE(error->description().starts_with(c.descriptionStart)) << error->description();
        auto* failed = std::get_if<HTTPProxyConnector::Failed>(&h.connector->state());
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->error.kind(), c.expected);
        EXPECT_FALSE(h.channel->isActive());
        EXPECT_EQ(h.channel->readOutboundBytes(), "");

        Future<void> later = h.lateWriter->lateWrite;
        ASSERT_TRUE(later.isValid() && later.isDone()) << "a write after the failure fails at once";
        EXPECT_EQ(kindOf(later), c.expected);
    }
}

TEST(HTTPProxyConnectorTest, ResponsePartsOutOfPlaceAreAnInvalidResponse) {
    // Parts the decoder would not deliver for a CONNECT: a body after a 2xx head, an end before any head.
    const std::vector<std::vector<Message>> sequences = {
        {ResponseHead{.version = {}, .status = 200, .reason = {}, .headers = {}}, ByteBuffer::copyOf("body")},
        {ResponseEnd{}},
    };
    for (const auto& parts : sequences) {
        TestChannel channel{std::make_shared<HTTPProxyConnector>("origin.test", 443, HttpHeaders{},
                                                                 std::vector<std::shared_ptr<ChannelHandler>>{},
                                                                 EventLoop::never())};
        for (const Message& part : parts) channel.writeInbound(part);
        auto errors = channel.takeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(connectorError(errors[0])->kind(), Kind::invalidProxyResponse);
        EXPECT_FALSE(channel.isActive());
    }
}

TEST(HTTPProxyConnectorTest, TheDeadlineEndsASilentProxysHandshake) {
    Handshake h({}, 5s);
    Future<void> held = h.write("ClientHello", true);
    h.channel->advanceTime(4s);
    EXPECT_TRUE(h.channel->isActive());
    EXPECT_FALSE(held.isDone());
    h.channel->advanceTime(1s);
    EXPECT_FALSE(h.channel->isActive());
    EXPECT_EQ(kindOf(held), Kind::httpProxyHandshakeTimeout);
    auto errors = h.channel->takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(std::string(connectorError(errors[0])->what()).starts_with("HTTP Proxy Handshake Timeout ("));
}

TEST(HTTPProxyConnectorTest, TheProxyClosingMidHandshakeIsRemoteConnectionClosed) {
    Handshake h;
    Future<void> held = h.write("ClientHello", true);
    h.channel->closeFromPeer();
    EXPECT_EQ(kindOf(held), Kind::remoteConnectionClosed);
    auto errors = h.channel->takeErrors();
    ASSERT_EQ(errors.size(), 1u) << "the teardown that follows reports nothing more";
    EXPECT_EQ(connectorError(errors[0])->kind(), Kind::remoteConnectionClosed);
}

TEST(HTTPProxyConnectorTest, TakenOutBeforeTheTunnelStandsIsNoResult) {
    Handshake h;
    Future<void> held = h.write("ClientHello", true);
    Future<void> removed = h.channel->pipeline().removeHandler<HTTPProxyConnector>();
    h.channel->runPendingTasks();
    EXPECT_TRUE(removed.isDone());
    EXPECT_EQ(kindOf(held), Kind::noResult);
    EXPECT_FALSE(h.channel->isActive());
    EXPECT_EQ(h.channel->readOutboundBytes().find("ClientHello"), std::string::npos);
}

TEST(HTTPProxyConnectorTest, SendsOneConnectAndReportsTheOutcomeToItsPromise) {
    // Added to a channel that is already active, then activated again: one CONNECT.
    TestChannel channel;
    Promise<void> outcome(channel.loop());
    auto encoder = std::make_shared<HttpRequestEncoder>();
    auto decoder = std::make_shared<HttpResponseDecoder>();
    channel.pipeline().addHandlers({encoder, decoder,
                                    std::make_shared<HTTPProxyConnector>("::1", 8443, HttpHeaders{},
                                                                         std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder},
                                                                         EventLoop::never(), outcome)});
    channel.runPendingTasks();
    channel.pipeline().fireChannelActive();
    channel.runPendingTasks();
    EXPECT_EQ(channel.readOutboundBytes(), "CONNECT [::1]:8443 HTTP/1.1\r\n\r\n") << "an IPv6 literal is bracketed";

    channel.writeInbound("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(outcome.future().isDone());
    EXPECT_EQ(kindOf(outcome.future()), Kind::proxyAuthenticationRequired);
}

TEST(HTTPProxyConnectorTest, RequestTargetIsHostColonPort) {
    struct Case {
        std::string host;
        std::int64_t port;
        std::string expected;
    };
    const Case cases[] = {
        {"origin.test", 8443, "origin.test:8443"},
        {"10.0.0.1", 443, "10.0.0.1:443"},
        {"fe80::1", 443, "[fe80::1]:443"},
        {"[::1]", 443, "[::1]:443"},
    };
    for (const Case& c : cases) EXPECT_EQ(HTTPProxyConnector::requestTarget(c.host, c.port), c.expected) << c.host;
}

TEST(HTTPProxyConnectorTest, ErrorsAreEqualByKindAndDescribeTheirSite) {
    struct Case {
        Error error;
        std::string text;
    };
    const Case cases[] = {
        {Error::proxyAuthenticationRequired(), "Proxy Authentication Required"},
        {Error::invalidProxyResponseHead(ResponseHead{.version = {}, .status = 500, .reason = {}, .headers = {}}),
         "Invalid Proxy Response Head: HTTP/1.1 500 Internal Server Error"},
        {Error::invalidProxyResponse(), "Invalid Proxy Response"},
        {Error::remoteConnectionClosed(), "Remote Connection Closed"},
        {Error::httpProxyHandshakeTimeout(), "HTTP Proxy Handshake Timeout"},
        {Error::noResult(), "No Result"},
        {Error::channelUnexpectedlyInactive(), "Channel Unexpectedly Inactive"},
        {Error::droppedWrites(), "Handler Was Removed with Writes Left in the Buffer"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.error.description(), c.text + " (" + c.error.file() + ": " + std::to_string(c.error.line()) + ")");
        EXPECT_TRUE(c.error.file().ends_with("HTTPProxyConnectorTest.cpp")) << "the raising site";
    }
    auto forbidden = Error::invalidProxyResponseHead(ResponseHead{.version = {}, .status = 403, .reason = {}, .headers = {}});
    auto badGateway = Error::invalidProxyResponseHead(ResponseHead{.version = {}, .status = 502, .reason = {}, .headers = {}});
    EXPECT_EQ(forbidden, badGateway) << "the head and the site are not compared";
    EXPECT_EQ(std::hash<Error>{}(forbidden), std::hash<Error>{}(badGateway));
    EXPECT_FALSE(Error::noResult() == Error::droppedWrites());
}

}  // namespace
}  // namespace wirepath
