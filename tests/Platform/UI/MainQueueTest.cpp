#include "Platform/UI/MainQueue.h"

#include <gtest/gtest.h>

#include "Platform/UI/View.h"

namespace {

using ui::MainQueue;

class MainQueueTest : public ::testing::Test {
protected:
    void SetUp() override { queue.reset(); }
    void TearDown() override { queue.reset(); }
    MainQueue& queue = MainQueue::shared();
};

TEST_F(MainQueueTest, WorkRunsInTimeOrderThenInOrderOfEnqueueing) {
    std::vector<std::string> ran;
    queue.asyncAfter(0.5, [&] { ran.push_back("half"); });
    queue.async([&] { ran.push_back("first"); });
    ui::mainActorTask([&] {
        ran.push_back("task");
        queue.async([&] { ran.push_back("nested"); });
    });
    EXPECT_TRUE(ran.empty()) << "nothing runs inline";
    queue.drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "task", "nested"}));
    queue.advance(0.4);
    EXPECT_EQ(ran.size(), 3u);
    queue.advance(0.1);
    EXPECT_EQ(ran.back(), "half");
    EXPECT_DOUBLE_EQ(queue.now(), 0.5);
}

TEST_F(MainQueueTest, RepeatingTimersFireOnTheClockUntilInvalidated) {
    std::vector<double> fired;
    std::weak_ptr<ui::Timer> weakTimer;
    {
        auto timer = ui::Timer::scheduledTimer(0.2, true, [&](ui::Timer& t) {
            fired.push_back(queue.now());
            if (fired.size() == 3) t.invalidate();
        });
        timer->tolerance = 0.1;
        weakTimer = timer;
    }
    queue.advance(0.1);
    EXPECT_TRUE(fired.empty());
    queue.advance(1.0);
    ASSERT_EQ(fired.size(), 3u) << "the queue kept the unreferenced timer alive until it was invalidated";
    EXPECT_NEAR(fired[2], 0.6, 1e-9);
    EXPECT_TRUE(weakTimer.expired());

    int once = 0;
    auto single = ui::Timer::scheduledTimer(0.5, false, [&](ui::Timer&) { ++once; });
    queue.advance(2);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());
}

TEST_F(MainQueueTest, NotificationsReachLiveObserversOnly) {
    ui::NotificationCenter center;
    auto observer = std::make_shared<ui::View>();
    int received = 0;
    center.addObserver(observer.get(), "updatedProxyStatus", [&](const ui::Notification&) { ++received; });
    center.post("updatedProxyStatus");
    center.post("updatedLog");
    observer.reset();
    center.post("updatedProxyStatus");
    EXPECT_EQ(received, 1);
    EXPECT_EQ(center.observerCount("updatedProxyStatus"), 0u);
}

}  // namespace
