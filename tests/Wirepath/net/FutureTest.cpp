#include "net/Future.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::ManualEventLoop;

TEST(FutureTest, CombinatorsChainValuesAndFailures) {
    auto loop = std::make_shared<ManualEventLoop>();
    Promise<int> promise(*loop);
    auto doubled = promise.future().map([](int v) { return v * 2; });
    auto chained = doubled.flatMap([&](int v) { return Future<std::string>::succeeded(*loop, std::to_string(v)); });
    auto failing = chained.map([](const std::string&) -> int { throw std::runtime_error("boom"); });
    auto afterFailure = failing.map([](int v) { return v + 1; });

    promise.succeed(21);
    loop->run();
    EXPECT_EQ(chained.waitResult().value(), "42");
    EXPECT_EQ(describe(afterFailure.waitResult().error()), "boom");
}

TEST(FutureTest, FirstCompletionWins) {
    auto loop = std::make_shared<ManualEventLoop>();
    Promise<int> promise(*loop);
    promise.succeed(1);
    promise.fail(makeError(ChannelErrc::ioOnClosedChannel));
    promise.succeed(2);
    EXPECT_EQ(promise.future().waitResult().value(), 1);
}

TEST(FutureTest, AllSucceedFailsOnTheFirstFailureAllCompleteWaitsForEveryOutcome) {
    auto loop = std::make_shared<ManualEventLoop>();
    Promise<void> a(*loop), b(*loop), c(*loop);
    std::vector<Future<void>> futures{a.future(), b.future(), c.future()};
    auto allSucceed = whenAllSucceed(futures, *loop);
    auto allComplete = whenAllComplete(futures, *loop);

    b.fail(makeError(ChannelErrc::handlerNotFound));
    loop->run();
    EXPECT_TRUE(allSucceed.isDone());
    EXPECT_TRUE(errorIs(allSucceed.waitResult().error(), ChannelErrc::handlerNotFound));
    EXPECT_FALSE(allComplete.isDone());

    a.succeed();
    c.succeed();
    loop->run();
    auto outcomes = allComplete.waitResult().value();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_TRUE(outcomes[0].isSuccess());
    EXPECT_FALSE(outcomes[1].isSuccess());
    EXPECT_TRUE(outcomes[2].isSuccess());
}

// Completions from foreign threads are handed to the owning loop, and callbacks run there only.
TEST(FutureTest, CompletedFromAnyThreadCallbacksRunOnTheOwningLoop) {
    EventLoopGroup group(2);
    auto owner = group.loops()[0];
    auto other = group.loops()[1];
    constexpr int kPromises = 200;
    std::atomic<int> onOwner{0}, onOther{0};
    std::vector<Future<int>> hopped;
    std::vector<std::thread> completers;
    std::vector<Promise<int>> promises;
    for (int i = 0; i < kPromises; ++i) promises.emplace_back(*owner);
    for (auto& promise : promises) {
        promise.future().whenComplete([&, owner](const Result<int>&) { onOwner += owner->inEventLoop(); });
        hopped.push_back(promise.future().hop(*other));
    }
    for (int t = 0; t < 4; ++t) {
        completers.emplace_back([&, t] {
            for (int i = t; i < kPromises; i += 4) promises[i].succeed(i);
        });
    }
    for (auto& thread : completers) thread.join();
    for (auto& future : hopped) future.whenComplete([&, other](const Result<int>&) { onOther += other->inEventLoop(); });
    int sum = 0;
    for (auto& future : hopped) sum += future.wait();
    whenAllSucceed(hopped, *other).wait();
    EXPECT_EQ(sum, kPromises * (kPromises - 1) / 2);
    EXPECT_EQ(onOwner.load(), kPromises);
    // Tasks run in order on a loop: once this one has run, so have the callbacks registered above.
    Promise<void> barrier(*other);
    other->execute([barrier] { barrier.succeed(); });
    barrier.future().wait();
    EXPECT_EQ(onOther.load(), kPromises);
}

TEST(FutureTest, BlockingWaitIsRefusedOnAnEventLoopThread) {
    EventLoopGroup group(1);
    auto loop = group.next();
    Promise<std::string> outcome(*loop);
    loop->execute([&] {
        Promise<void> never(*loop);
        try {
            never.future().wait();
            outcome.succeed("waited");
        } catch (...) {
            outcome.fail(std::current_exception());
        }
    });
    EXPECT_TRUE(errorIs(outcome.future().waitResult().error(), ChannelErrc::blockingWaitOnEventLoop));
}

}  // namespace
}  // namespace wirepath
