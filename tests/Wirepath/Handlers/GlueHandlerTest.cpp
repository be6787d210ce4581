#include "Handlers/GlueHandler.h"

#include <gtest/gtest.h>

#include "support/CommandPeers.h"
#include "support/GluedRelay.h"
#include "support/Nginx.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

struct GluedPair {
    GluedPair() {
        auto [a, b] = GlueHandler::matchedPair();
        client.pipeline().addLast(a);
        upstream.pipeline().addLast(b);
        settle();
    }
    void settle() {
        client.runPendingTasks();
        upstream.runPendingTasks();
    }
    TestChannel client;
    TestChannel upstream;
};

TEST(GlueHandlerTest, RelaysReadsAsWritesAndFlushesAtTheEndOfTheBurst) {
    GluedPair pair;
    pair.client.channel().pipeline().fireChannelRead(ByteBuffer::copyOf("GET / HTTP/1.1\r\n"));
    pair.client.channel().pipeline().fireChannelRead(RequestEnd{});
    EXPECT_FALSE(pair.upstream.readOutboundMessage()) << "nothing is flushed before the burst ends";
    pair.client.channel().pipeline().fireChannelReadComplete();
    EXPECT_EQ(pair.upstream.readOutbound<ByteBuffer>()->toString(), "GET / HTTP/1.1\r\n");
    EXPECT_EQ(pair.upstream.readOutbound<RequestEnd>(), RequestEnd{});

    pair.upstream.writeInbound("response");
    EXPECT_EQ(pair.client.readOutboundBytes(), "response");
}

// A slow reader on one side stops reads on the other until it drains.
TEST(GlueHandlerTest, HoldsReadsWhileThePartnerIsNotWritable) {
    GluedPair pair;
    int before = pair.upstream.readRequests();
    pair.client.setWritable(false);
    pair.upstream.channel().read();
    pair.upstream.channel().read();
    pair.settle();
    EXPECT_EQ(pair.upstream.readRequests(), before);

    pair.client.setWritable(true);
    pair.settle();
    EXPECT_EQ(pair.upstream.readRequests(), before + 1) << "one held read is issued";
}

TEST(GlueHandlerTest, ClosingSpreadsToThePartner) {
    {
        GluedPair pair;
        pair.upstream.closeFromPeer();
        pair.settle();
        EXPECT_FALSE(pair.client.isActive());
    }
    {
        GluedPair pair;
        pair.client.channel().pipeline().fireErrorCaught(makeError(ChannelErrc::ioOnClosedChannel));
        pair.settle();
        EXPECT_FALSE(pair.upstream.isActive());
        EXPECT_TRUE(pair.client.takeErrors().empty()) << "the error is not passed on";
    }
    {
        GluedPair pair;
        pair.client.fireUserEvent(ChannelInputClosed{});
        pair.settle();
        EXPECT_TRUE(pair.upstream.outputClosed());
        EXPECT_TRUE(pair.upstream.isActive());
    }
}

TEST(GlueHandlerTest, AfterOneHalfLeavesReadsOnTheOtherAreDropped) {
    GluedPair pair;
    pair.client.pipeline().removeHandler<GlueHandler>();
    pair.settle();
    pair.upstream.writeInbound("late");
    EXPECT_FALSE(pair.client.readOutboundMessage());
    EXPECT_TRUE(pair.upstream.takeErrors().empty());
}

// A relay of two glued channels in front of nginx, read by a slow client: the relay holds its
// upstream reads while the client's queue is full, so what it buffers stays near the watermark
// however large the response.
TEST(GlueHandlerTest, RelayToNginxKeepsMemoryBoundedForASlowReader) {
    constexpr std::size_t kFileSize = 4 << 20;
    tarn::test::Nginx nginx({{"big.bin", kFileSize}, {"small.txt", 100}});
    if (!nginx.isRunning()) GTEST_SKIP() << "nginx could not be started";
    // A small kernel send buffer toward the client, so the relay's own queue is what fills up.
    ChannelOptions clientOptions;
    clientOptions.sendBufferSize = 16 * 1024;
    test::GluedRelay relay("127.0.0.1", nginx.port(), 1, clientOptions);
    std::string base = "http://127.0.0.1:" + std::to_string(relay.port());

    auto small = tarn::test::runCommand("curl -sS " + base + "/small.txt " + base + "/small.txt");
    EXPECT_EQ(small.output.size(), 200u);

    auto slow = tarn::test::runCommand("curl -sS --limit-rate 1M -o /dev/null -w '%{size_download}' " + base + "/big.bin");
    EXPECT_EQ(slow.exitStatus, 0);
    EXPECT_EQ(slow.output, std::to_string(kFileSize));
    ChannelOptions defaults;
    // High watermark plus at most one read burst beyond it.
    std::size_t bound = defaults.writeBufferHighWatermark + defaults.maxMessagesPerRead * defaults.receiveBuffer.maximum;
    EXPECT_GT(relay.maxQueuedToClient(), 0u);
    EXPECT_LE(relay.maxQueuedToClient(), bound);
}

}  // namespace
}  // namespace wirepath
