#include "Handlers/WebSocketWriter.h"

#include <gtest/gtest.h>

#include "../ProxyTestSupport.h"
#include "WebSocketTestSupport.h"
#include "net/WebSocketFrameDecoder.h"
#include "net/WebSocketFrameEncoder.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using foundation::Object;
using test::frameBytes;
using test::kMask;
using test::TestChannel;
using namespace std::string_literals;

const RequestHead kUpgradeRequest{.method = "GET", .uri = "/chat?room=1", .version = {}, .headers = {{"Upgrade", "websocket"}}};
const Target kTarget{.host = "origin.test", .port = 8080, .isSSL = false};

struct Recorder {
    explicit Recorder(bool writeWebSockets = true, bool withCodec = true)
        : proxy(test::makeTestProxy(Object{{"writeWebSockets", writeWebSockets}})),
          delegate(std::make_shared<test::WebSocketRecordingDelegate>()) {
        proxy->setDelegate(delegate);
        writer = std::make_shared<WebSocketWriter>(nullptr, proxy, kTarget, kUpgradeRequest);
        std::vector<std::shared_ptr<ChannelHandler>> handlers;
        if (withCodec) {
            handlers.push_back(std::make_shared<WebSocketFrameEncoder>());
            handlers.push_back(std::make_shared<WebSocketFrameDecoder>());
        }
        handlers.push_back(writer);
        channel = std::make_unique<TestChannel>(handlers);
    }
    // What the origin would receive of a frame read from the client: the frame encoded again.
    static std::string reencoded(WebSocketFrame frame) {
        TestChannel encoder{std::make_shared<WebSocketFrameEncoder>()};
        encoder.writeOutbound(std::move(frame));
        return encoder.readOutboundBytes();
    }
    std::shared_ptr<Proxy> proxy;
    std::shared_ptr<test::WebSocketRecordingDelegate> delegate;
    std::shared_ptr<WebSocketWriter> writer;
    std::unique_ptr<TestChannel> channel;
};

WebSocketFrame frame(std::uint8_t opcode, bool fin, std::size_t size, char fill) {
    WebSocketFrame f;
    f.opcode = opcode;
    f.fin = fin;
    f.payload = ByteBuffer::copyOf(std::string(size, fill));
    return f;
}

TEST(WebSocketWriterTest, ReportsAClientMessageUnmaskedAndRelaysItsFrameByteForByte) {
    Recorder r;
    ASSERT_EQ(r.delegate->opened.size(), 1u);
    EXPECT_EQ(r.delegate->opened[0].uri, "/chat?room=1");
    EXPECT_EQ(r.delegate->opened[0].target.host, "origin.test");
    EXPECT_FALSE(r.delegate->opened[0].metrics.closeDate);

    const std::string sent = frameBytes(test::kText, true, "hello", kMask);
    const std::string close = frameBytes(test::kClose, true, "\x03\xe8"s, kMask);
    r.channel->writeInbound(sent + close);

    auto relayed = r.channel->readInbound<WebSocketFrame>();
    ASSERT_TRUE(relayed);
    EXPECT_EQ(relayed->payload.toString(), "hello") << "passed on unmasked";
    EXPECT_EQ(relayed->maskKey, kMask) << "with its key, for the far side's encoder";
    EXPECT_EQ(Recorder::reencoded(*relayed), sent);
    auto relayedClose = r.channel->readInbound<WebSocketFrame>();
    ASSERT_TRUE(relayedClose);
    EXPECT_EQ(Recorder::reencoded(*relayedClose), close) << "the close status reaches the origin unchanged";

    ASSERT_EQ(r.delegate->messages.size(), 1u);
    EXPECT_TRUE(r.delegate->messages[0].isFromClient);
    EXPECT_EQ(r.delegate->messages[0].data, "hello");
    EXPECT_EQ(r.delegate->messages[0].uuid, r.delegate->opened[0].uuid);

    r.channel->closeFromPeer();
    r.channel->runPendingTasks();
    ASSERT_EQ(r.delegate->closed.size(), 1u);
    EXPECT_EQ(r.delegate->closed[0], r.delegate->opened[0].uuid);
}

TEST(WebSocketWriterTest, AFragmentedMessageIsReportedOnceWithAPingBetweenItsFragments) {
    Recorder r;
    // From the client, masked: "Hel", a ping, "lo".
    const std::string ping = frameBytes(test::kPing, true, "hi", kMask);
    r.channel->writeInbound(frameBytes(test::kText, false, "Hel", kMask) + ping +
                            frameBytes(test::kContinuation, true, "lo", kMask));
    std::vector<std::string> toOrigin;
    while (auto f = r.channel->readInbound<WebSocketFrame>()) toOrigin.push_back(Recorder::reencoded(*f));
    ASSERT_EQ(toOrigin.size(), 3u);
    EXPECT_EQ(toOrigin[1], ping);

    // To the client, unmasked: binary in three frames with a ping after the first.
    const std::vector<WebSocketFrame> fromOrigin{frame(test::kBinary, false, 3, 'a'), frame(test::kPing, true, 1, 'p'),
                                                 frame(test::kContinuation, false, 2, 'b'),
                                                 frame(test::kContinuation, true, 1, 'c')};
    std::string expected;
    for (const auto& f : fromOrigin) {
        r.channel->writeOutbound(f);
        expected += frameBytes(f.opcode, f.fin, f.payload.toString());
    }
    EXPECT_EQ(r.channel->readOutboundBytes(), expected) << "the client receives every frame as sent";

    ASSERT_EQ(r.delegate->messages.size(), 2u);
    EXPECT_TRUE(r.delegate->messages[0].isFromClient);
    EXPECT_EQ(r.delegate->messages[0].data, "Hello");
    EXPECT_FALSE(r.delegate->messages[1].isFromClient);
    EXPECT_EQ(r.delegate->messages[1].data, "aaabbc");
}

TEST(WebSocketWriterTest, WriteWebSocketsIsReadAtEveryFrameAndNeverSilencesOpenAndClose) {
    Recorder r(false);
    r.channel->writeInbound(frameBytes(test::kText, true, "unrecorded", kMask));
    EXPECT_TRUE(r.delegate->messages.empty());
    EXPECT_TRUE(r.channel->readInbound<WebSocketFrame>()) << "the frame still passes";

    r.proxy->update(test::defaultOptions(Object{{"writeWebSockets", true}}));
    r.channel->writeInbound(frameBytes(test::kText, true, "recorded", kMask));
    r.channel->writeInbound(frameBytes(test::kText, false, "unfinished", kMask));
    ASSERT_EQ(r.delegate->messages.size(), 1u);
    EXPECT_EQ(r.delegate->messages[0].data, "recorded");

    // Closing with a message under way reports the close and drops the message.
    r.channel->closeFromPeer();
    r.channel->runPendingTasks();
    EXPECT_EQ(r.delegate->opened.size(), 1u);
    EXPECT_EQ(r.delegate->closed.size(), 1u);
    EXPECT_EQ(r.delegate->messages.size(), 1u);
}

// Reassembly is bounded: past the cap the message is relayed but not recorded, and the next one is.
TEST(WebSocketWriterTest, AMessageOverTheRecordingCapPassesUnrecorded) {
    Recorder r(true, false);
    const std::size_t half = kWebSocketMaxRecordedMessageSize / 2;
    r.channel->writeInbound(frame(test::kBinary, false, half, 'x'));
    r.channel->writeInbound(frame(test::kContinuation, false, half, 'y'));
    r.channel->writeInbound(frame(test::kContinuation, true, 1, 'z'));
    r.channel->writeInbound(frame(test::kText, true, 2, 'n'));
    std::size_t relayed = 0;
    while (auto f = r.channel->readInbound<WebSocketFrame>()) relayed += f->payload.readableBytes();
    EXPECT_EQ(relayed, 2 * half + 3);
    ASSERT_EQ(r.delegate->messages.size(), 1u);
    EXPECT_EQ(r.delegate->messages[0].data, "nn");
}

}  // namespace
}  // namespace wirepath
