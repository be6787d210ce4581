#include "Handlers/Connector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "UpstreamConnection.h"
#include "support/TestChannel.h"
#include "../ProxyTestSupport.h"

namespace wirepath {
namespace {

using test::RecordingDelegate;
using test::TestChannel;

// Connector on an in-memory client channel; the test completes its upstream connect by hand,
// with a second in-memory channel that stands for the connected upstream socket.
class ConnectorRoad {
public:
    explicit ConnectorRoad(std::vector<std::shared_ptr<ChannelHandler>> front = {})
        : connector(std::make_shared<Connector>(
              proxy, [this](const std::shared_ptr<EventLoop>& loop, const Proxy&, const UpstreamConnect&) {
                  pendingConnect = Promise<std::shared_ptr<Channel>>(*loop);
                  return pendingConnect.future();
              })),
          client(withConnector(std::move(front))) {
        proxy->setDelegate(delegate);
    }

    void connectUpstream() {
        ASSERT_TRUE(pendingConnect) << "no upstream connect was started";
        pendingConnect.succeed(upstream.channelPtr());
        run();
    }
    void run() {
        for (int turn = 0; turn < 4; ++turn) {
            client.runPendingTasks();
            upstream.runPendingTasks();
        }
    }
    bool logged(LogEvent event) const {
        return std::ranges::any_of(delegate->items, [&](const LogItem& item) { return item.event == event; });
    }

    std::shared_ptr<Proxy> proxy = test::makeTestProxy({{"fileStorageEnabled", false}});
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    Promise<std::shared_ptr<Channel>> pendingConnect;
    std::shared_ptr<Connector> connector;
    TestChannel client;
    TestChannel upstream;

private:
    std::vector<std::shared_ptr<ChannelHandler>> withConnector(std::vector<std::shared_ptr<ChannelHandler>> front) {
        front.push_back(connector);
        return front;
    }
};

RequestHead post(std::size_t contentLength) {
    return RequestHead{.method = "POST", .uri = "http://origin.test/upload", .version = {1, 1},
                       .headers = {{"Host", "origin.test"}, {"Content-Length", std::to_string(contentLength)}}};
}

// The bytes after the head the upstream channel was sent.
std::string bodyOf(const std::string& request) { return request.substr(request.find("\r\n\r\n") + 4); }

TEST(ConnectorTest, HeldBodyPausesReadsAboveTheBoundAndFlowsOnOnceTheUpstreamConnects) {
    ConnectorRoad road;
    constexpr std::size_t kChunk = 64 * 1024;
    constexpr std::size_t kChunks = 48;  // 3 MiB, three times the bound
    auto chunk = [&](std::size_t i) { return std::string(kChunk, static_cast<char>('a' + i % 26)); };
    std::string sent;
    road.client.writeInbound(post(kChunk * kChunks));
    std::size_t i = 0;
    for (; sent.size() <= Connector::kMaximumHeldBytes; ++i) {
        int reads = road.client.readRequests();
        road.client.channel().read();
        EXPECT_EQ(road.client.readRequests(), reads + 1) << "below the bound reads go on, at " << sent.size();
        sent += chunk(i);
        road.client.writeInbound(ByteBuffer::copyOf(chunk(i)));
    }
    int reads = road.client.readRequests();
    road.client.channel().read();
    road.run();
    EXPECT_EQ(road.client.readRequests(), reads) << "above the bound the read is held while the upstream connects";

    // Connected with the request's end still far away: the held parts go on at once, and reading resumes.
    road.connectUpstream();
    EXPECT_EQ(road.client.readRequests(), reads + 1);
    EXPECT_TRUE(std::holds_alternative<Connector::Forwarding>(road.connector->state()));
    std::string upstreamBytes = road.upstream.readOutboundBytes();
    EXPECT_TRUE(upstreamBytes.starts_with("POST /upload HTTP/1.1\r\n")) << upstreamBytes.substr(0, 100);
    EXPECT_TRUE(bodyOf(upstreamBytes) == sent) << "every held byte, in order";

    for (; i < kChunks; ++i) {
        sent += chunk(i);
        road.client.writeInbound(ByteBuffer::copyOf(chunk(i)));
    }
    road.client.writeInbound(RequestEnd{});
    road.run();
    upstreamBytes += road.upstream.readOutboundBytes();
    EXPECT_EQ(bodyOf(upstreamBytes).size(), kChunk * kChunks);
    EXPECT_TRUE(bodyOf(upstreamBytes) == sent);
    EXPECT_TRUE(road.logged(LogEvent::httpUpgradeComplete));
}

// Below the bound the upstream sees the first request only once it is whole, so no response can
// come back before the request's end has passed the recording handlers.
TEST(ConnectorTest, RequestBelowTheBoundIsHeldUntilItsEnd) {
    ConnectorRoad road;
    road.client.writeInbound(post(3));
    road.client.writeInbound(ByteBuffer::copyOf("abc"));
    road.connectUpstream();
    EXPECT_EQ(road.upstream.readOutboundBytes(), "");
    EXPECT_TRUE(std::holds_alternative<Connector::AwaitingRequestEnd>(road.connector->state()));
    road.client.writeInbound(RequestEnd{});
    road.run();
    EXPECT_EQ(road.upstream.readOutboundBytes(), "POST /upload HTTP/1.1\r\nHost: origin.test\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_TRUE(std::holds_alternative<Connector::Forwarding>(road.connector->state()));
}

TEST(ConnectorTest, UpstreamChannelIsClosedWhenTheClientLeavesFirst) {
    struct Case {
        std::string_view name;
        bool leavesBeforeTheConnect;
    };
    const Case cases[] = {
        {"while the upstream connects", true},
        {"while it waits for the request's end", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectorRoad road;
        road.client.writeInbound(post(10));
        road.client.writeInbound(ByteBuffer::copyOf("abc"));
        if (c.leavesBeforeTheConnect) road.client.closeFromPeer();
        road.connectUpstream();
        if (!c.leavesBeforeTheConnect) road.client.closeFromPeer();
        road.run();
        EXPECT_FALSE(road.upstream.isActive());
    }
}

// Stands for any refusal of the pipeline change at the TLS decision: once armed it takes nothing a
// request decoder emits, so the pipeline refuses to put one in front of it.
class RefusesRequestParts final : public ChannelHandler {
public:
    MessageKinds inboundIn() const override { return armed ? kindBit(MessageKind::webSocketFrame) : kAnyMessage; }
    bool armed = false;
};

TEST(ConnectorTest, FailedPipelineChangeAtTheTlsDecisionClosesBothChannels) {
    auto refusal = std::make_shared<RefusesRequestParts>();
    ConnectorRoad road({refusal});
    road.client.writeInbound(RequestHead{.method = "CONNECT", .uri = "origin.test:80", .version = {1, 1}, .headers = {}});
    road.client.writeInbound(RequestEnd{});
    road.connectUpstream();  // the target is reached before the CONNECT is answered
    ASSERT_NE(road.client.pipeline().find<ValidatingSNIHandler>(), nullptr);
    refusal->armed = true;
    // Plain HTTP in the tunnel: the upstream connect starts, then the decoder cannot be added.
    road.client.writeInbound("GET / HTTP/1.1\r\nHost: origin.test\r\n\r\n");
    road.run();
    EXPECT_TRUE(road.logged(LogEvent::sniParsingInvalid));
    EXPECT_FALSE(road.client.isActive());
    EXPECT_TRUE(std::holds_alternative<Connector::Closed>(road.connector->state()));
    EXPECT_FALSE(road.upstream.isActive()) << "the tunnel's upstream channel is closed too";
}

TEST(ConnectorTest, RequestTargetsBecomeOriginForm) {
    struct Case {
        std::string_view target;
        std::string_view expected;
    };
    const Case cases[] = {
        {"http://a.test/a/b/?x=1", "/a/b/?x=1"},
        {"http://a.test/p%20q/", "/p%20q/"},
        {"http://user@a.test:8080/x#frag", "/x"},
        {"http://a.test", "/"},
        {"http://a.test?q", "/?q"},
        {"/already/origin?form", "/already/origin?form"},
        {"not a uri", "not a uri"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(Connector::originForm(std::string(c.target)), c.expected);
    }
}

TEST(ConnectorTest, PortsAreSignedDecimalIntegersOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"8080", 8080}, {"+443", 443}, {"-1", -1}, {"70000", 70000}, {"", std::nullopt},
        {"80a", std::nullopt}, {"1]", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Connector::portNumber(c.text), c.expected);
    }
}

TEST(ConnectorTest, DestinationIsRedirectedThenResolved) {
    ProxyOptions options;
    options.hostResolutions = {{"*.test", "10.0.0.9", false}, {"api.*", "127.0.0.1", true}};
    auto resolved = upstreamDestination("api.test", 80, options);
    EXPECT_EQ(resolved.host, "127.0.0.1");
    EXPECT_EQ(resolved.port, 80);
    ASSERT_EQ(resolved.steps.size(), 1u);
    EXPECT_EQ(resolved.steps[0], std::pair(LogEvent::resolvedHost, std::string("127.0.0.1")));

    options.redirectHost = "10.0.0.2";
    options.redirectPort = 8443;
    auto redirected = upstreamDestination("api.test", 80, options);
    EXPECT_EQ(redirected.host, "10.0.0.2") << "the resolution's pattern is matched against the redirected host";
    EXPECT_EQ(redirected.port, 8443);
    EXPECT_EQ(redirected.steps, (std::vector<std::pair<LogEvent, std::string>>{{LogEvent::redirectedHost, "10.0.0.2"},
                                                                                 {LogEvent::redirectedPort, "10.0.0.2"}}));
    EXPECT_EQ(connectableHost("[::1]"), "::1");
}

}  // namespace
}  // namespace wirepath
