#include "Platform/ActivityKit/Activity.h"

#include <gtest/gtest.h>

#include "Platform/UI/MainQueue.h"

namespace activitykit {
namespace {

class ActivityTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        resetActivities();
    }
    void TearDown() override {
        resetActivities();
        ui::MainQueue::shared().reset();
    }

    static std::shared_ptr<Activity> start(double startTime) {
        return Activity::request("RecordingAttributes", foundation::Object{{"startTime", startTime}},
                                 {foundation::Object{{"isRecording", true}}, std::nullopt, 1.0});
    }
    static std::size_t current() { return Activity::activities("RecordingAttributes").size(); }
    static void drain() { ui::MainQueue::shared().drain(); }
};

TEST_F(ActivityTest, RequestedActivitiesAreListedByTypeWithTheirContent) {
    auto first = start(1);
    auto second = start(2);
    Activity::request("OtherAttributes", foundation::Object{}, {});
    const auto listed = Activity::activities("RecordingAttributes");
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], first);
    EXPECT_EQ(listed[1], second);
    EXPECT_NE(first->id(), second->id());
    EXPECT_EQ(first->attributes(), foundation::Value(foundation::Object{{"startTime", 1.0}}));
    EXPECT_EQ(first->content().state, foundation::Value(foundation::Object{{"isRecording", true}}));
    EXPECT_EQ(first->content().relevanceScore, 1.0);
    EXPECT_EQ(first->activityState(), ActivityState::active);
}

TEST_F(ActivityTest, TurnedOffActivitiesAreRefused) {
    setActivitiesEnabled(false);
    EXPECT_THROW(start(1), ActivityError);
    EXPECT_EQ(current(), 0u);
    setActivitiesEnabled(true);
    EXPECT_NO_THROW(start(1));
}

TEST_F(ActivityTest, EndingReportsEachStateOnALaterTurn) {
    struct Case {
        std::string_view name;
        DismissalPolicy policy;
        std::vector<ActivityState> states;
        std::size_t left;
    };
    const Case cases[] = {
        {"immediate", DismissalPolicy::immediate, {ActivityState::ended, ActivityState::dismissed}, 0},
        {"standard", DismissalPolicy::standard, {ActivityState::ended}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetActivities();
        auto activity = start(1);
        std::vector<ActivityState> states;
        activity->observeStateUpdates([&](ActivityState state) { states.push_back(state); });
        bool ended = false;
        activity->end(std::nullopt, c.policy, [&] { ended = true; });
        EXPECT_FALSE(ended);
        EXPECT_EQ(activity->activityState(), ActivityState::active);
        drain();
        EXPECT_TRUE(ended);
        EXPECT_EQ(states, c.states);
        EXPECT_EQ(current(), c.left);
    }
}

TEST_F(ActivityTest, TheUserCanDismissAnActivityAndNothingFollowsADismissal) {
    auto activity = start(1);
    std::vector<ActivityState> states;
    activity->observeStateUpdates([&](ActivityState state) { states.push_back(state); });
    userDismissActivity(*activity);
    EXPECT_EQ(current(), 0u);
    drain();
    EXPECT_EQ(states, std::vector{ActivityState::dismissed});

    // Ending a dismissed activity completes and changes nothing.
    bool ended = false;
    activity->end(ActivityContent{foundation::Object{{"isRecording", false}}, std::nullopt, 0}, DismissalPolicy::immediate,
                  [&] { ended = true; });
    drain();
    EXPECT_TRUE(ended);
    EXPECT_EQ(states, std::vector{ActivityState::dismissed});
    EXPECT_EQ(activity->content().state, foundation::Value(foundation::Object{{"isRecording", true}}));
}

TEST_F(ActivityTest, AnEndedActivityOutlivesTheCallersReference) {
    bool ended = false;
    start(1)->end(std::nullopt, DismissalPolicy::immediate, [&] { ended = true; });
    drain();
    EXPECT_TRUE(ended);
    EXPECT_EQ(current(), 0u);
}

}  // namespace
}  // namespace activitykit
