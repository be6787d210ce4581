#include "App/Capture/LiveActivityManager.h"

#include <algorithm>

namespace tarn {

LiveActivityManager& LiveActivityManager::shared() {
    static LiveActivityManager manager;
    return manager;
}

std::vector<LiveActivityManager::Activity> LiveActivityManager::currentActivities() const {
    return activitykit::Activity::activities(std::string(RecordingAttributes::typeName));
}

std::vector<LiveActivityManager::Activity> LiveActivityManager::runningActivities() const {
    auto activities = currentActivities();
    std::erase_if(activities, [this](const Activity& a) { return ending_.contains(a->id()); });
    return activities;
}

LiveActivityManager::Activity LiveActivityManager::start(foundation::Date startTime, bool isReceiverEnabled) {
    activitykit::ActivityContent content;
    content.state = foundation::encode(RecordingAttributes::ContentState{true});
    content.relevanceScore = 1.0;
    auto activity = activitykit::Activity::request(std::string(RecordingAttributes::typeName),
                                                   foundation::encode(RecordingAttributes{startTime, isReceiverEnabled}),
                                                   std::move(content));
    observeState(activity);
    return activity;
}

void LiveActivityManager::observeState(const Activity& activity) {
    activity->observeStateUpdates([this, id = activity->id()](activitykit::ActivityState state) {
        if (state != activitykit::ActivityState::dismissed) return;
        ending_.erase(id);
        if (auto d = delegate.lock()) d->liveActivityDidEnd();
    });
}

void LiveActivityManager::endActivities(const std::vector<Activity>& activities) {
    for (const auto& activity : activities) ending_.insert(activity->id());
    endNext(std::make_shared<std::vector<Activity>>(activities), 0);
}

void LiveActivityManager::endNext(std::shared_ptr<std::vector<Activity>> remaining, std::size_t index) {
    if (index == remaining->size()) return;
    Activity activity = (*remaining)[index];
    activity->end(std::nullopt, activitykit::DismissalPolicy::immediate, [this, remaining, index, id = activity->id()] {
        // Dismissed by now: the immediate policy dismisses as it ends.
        ending_.erase(id);
        endNext(remaining, index + 1);
    });
}

}  // namespace tarn
