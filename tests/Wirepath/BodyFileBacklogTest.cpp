#include "BodyFileBacklog.h"

#include <gtest/gtest.h>

#include "support/TestChannel.h"

namespace wirepath {
namespace {

// Stands for a request or response writer: its reads go through the backlog.
class HoldingWriter final : public ChannelHandler {
public:
    void read(ChannelHandlerContext& ctx) override {
        if (!backlog.holdsRead(ctx)) ctx.read();
    }
    BodyFileBacklog backlog;
};

TEST(BodyFileBacklogTest, TheProcessWideBacklogHoldsEveryChannelsReadsUntilItDrains) {
    ChannelOptions manualReads;
    manualReads.autoRead = false;
    auto first = std::make_shared<HoldingWriter>();
    auto second = std::make_shared<HoldingWriter>();
    test::TestChannel a{std::shared_ptr<ChannelHandler>(first), manualReads};
    test::TestChannel b{std::shared_ptr<ChannelHandler>(second), manualReads};

    // Files of other connections have more than the process's bound waiting: neither channel reads,
    // though neither has anything waiting of its own.
    BodyFileBacklog::processWaitingBytesChanged(0, BodyFileBacklog::kProcessHighWater + 1);
    int readsA = a.readRequests();
    int readsB = b.readRequests();
    a.channel().read();
    b.channel().read();
    a.runPendingTasks();
    b.runPendingTasks();
    EXPECT_EQ(a.readRequests(), readsA);
    EXPECT_EQ(b.readRequests(), readsB);

    // Above the low mark they stay held; below it each resumes on its own loop.
    BodyFileBacklog::processWaitingBytesChanged(BodyFileBacklog::kProcessHighWater + 1, BodyFileBacklog::kProcessLowWater);
    a.runPendingTasks();
    EXPECT_EQ(a.readRequests(), readsA);
    BodyFileBacklog::processWaitingBytesChanged(BodyFileBacklog::kProcessLowWater, 0);
    a.runPendingTasks();
    b.runPendingTasks();
    EXPECT_EQ(a.readRequests(), readsA + 1);
    EXPECT_EQ(b.readRequests(), readsB + 1);
    EXPECT_EQ(BodyFileBacklog::processWaitingBytes(), 0u);
}

}  // namespace
}  // namespace wirepath
