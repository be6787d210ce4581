#include "net/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>

#include "net/Future.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using namespace std::chrono_literals;

TEST(EventLoopTest, GroupHandsOutLoopsInTurn) {
    EventLoopGroup group(3);
    auto first = group.next();
    EXPECT_NE(group.next(), first);
    EXPECT_NE(group.next(), first);
    EXPECT_EQ(group.next(), first);
}

TEST(EventLoopTest, ScheduledTasksRunOnTheLoopAndCancelledOnesNever) {
    EventLoopGroup group(1);
    auto loop = group.next();
    Promise<bool> ran(*loop);
    std::atomic<bool> cancelledRan{false};
    auto cancelled = loop->scheduleAfter(5ms, [&] { cancelledRan = true; });
    cancelled.cancel();
    loop->scheduleAfter(20ms, [ran, loop] { ran.succeed(loop->inEventLoop()); });
    EXPECT_TRUE(ran.future().wait());
    EXPECT_FALSE(cancelledRan.load());
    EXPECT_TRUE(cancelled.isCancelled());
}

TEST(EventLoopTest, NeverDeadlineArmsNoTimerAndShutdownDoesNotWaitForIt) {
    EventLoopGroup group(1);
    auto loop = group.next();
    std::atomic<bool> ran{false};
    loop->scheduleAt(EventLoop::never(), [&] { ran = true; });
    loop->scheduleAfter(std::chrono::hours(24 * 365 * 100), [&] { ran = true; });  // saturates, cancelled at shutdown
    std::atomic<bool> pendingRan{false};
    loop->execute([&] { pendingRan = true; });
    group.shutdownGracefully();  // returns: no timer holds the loop open
    EXPECT_TRUE(pendingRan.load());
    EXPECT_FALSE(ran.load());
}

TEST(EventLoopTest, ManualLoopRunsTimersInDeadlineOrderAsTheClockMoves) {
    test::ManualEventLoop loop;
    std::vector<int> order;
    loop.scheduleAfter(3s, [&] { order.push_back(3); });
    loop.scheduleAfter(1s, [&] { order.push_back(1); });
    auto cancelled = loop.scheduleAfter(2s, [&] { order.push_back(2); });
    cancelled.cancel();
    loop.advanceTime(2s);
    EXPECT_EQ(order, std::vector<int>{1});
    loop.advanceTime(1s);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace wirepath
