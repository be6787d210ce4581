#include "Platform/ActivityKit/Activity.h"

#include <algorithm>

#include "Platform/Foundation/UUID.h"
#include "Platform/UI/MainQueue.h"

namespace activitykit {

namespace {

struct System {
    bool enabled = true;
    std::vector<std::shared_ptr<Activity>> activities;  // not dismissed, in request order
};

System& system() {
    static System instance;
    return instance;
}

}  // namespace

Activity::Activity(std::string id, std::string attributesType, foundation::Value attributes, ActivityContent content)
    : id_(std::move(id)), attributesType_(std::move(attributesType)), attributes_(std::move(attributes)),
      content_(std::move(content)) {}

std::shared_ptr<Activity> Activity::request(std::string attributesType, foundation::Value attributes,
                                            ActivityContent content) {
    if (!system().enabled) throw ActivityError("Live Activities are turned off for this app.");
    std::shared_ptr<Activity> activity(new Activity(foundation::UUID().uuidString(), std::move(attributesType),
                                                    std::move(attributes), std::move(content)));
    system().activities.push_back(activity);
    return activity;
}

std::vector<std::shared_ptr<Activity>> Activity::activities(const std::string& attributesType) {
    std::vector<std::shared_ptr<Activity>> found;
    for (const auto& activity : system().activities)
        if (activity->attributesType_ == attributesType) found.push_back(activity);
    return found;
}

void Activity::changeState(ActivityState state) {
    if (state_ == state || state_ == ActivityState::dismissed) return;
    state_ = state;
    if (state == ActivityState::dismissed) {
        std::erase_if(system().activities, [this](const auto& activity) { return activity.get() == this; });
    }
    for (const auto& observer : observers_)
        ui::MainQueue::shared().async([observer, state] { observer(state); });
    if (state == ActivityState::dismissed) observers_.clear();
}

void Activity::end(std::optional<ActivityContent> finalContent, DismissalPolicy policy,
                   std::function<void()> completion) {
    ui::MainQueue::shared().async([self = shared_from_this(), this, finalContent = std::move(finalContent), policy,
                                   completion = std::move(completion)] {
        if (state_ != ActivityState::dismissed) {
            if (finalContent) content_ = *finalContent;
            changeState(ActivityState::ended);
            if (policy == DismissalPolicy::immediate) changeState(ActivityState::dismissed);
        }
        if (completion) completion();
    });
}

void Activity::observeStateUpdates(std::function<void(ActivityState)> handler) {
    if (state_ == ActivityState::dismissed) return;
    observers_.push_back(std::move(handler));
}

bool areActivitiesEnabled() { return system().enabled; }

void setActivitiesEnabled(bool enabled) { system().enabled = enabled; }

void userDismissActivity(Activity& activity) { activity.changeState(ActivityState::dismissed); }

void resetActivities() {
    system().enabled = true;
    system().activities.clear();
}

}  // namespace activitykit
