#pragma once
// Live activities as the system holds them for this app: requested with attributes and content (kept in their
// keyed encoding, which is what the activity's presentation reads), followed through their states, and ended.
// The system may refuse a request: the user can turn live activities off (`setActivitiesEnabled`).
//
// Main thread only. State updates and the completions of `end` arrive on later turns of the main queue.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace activitykit {

// An activity stays ended (shown, no longer updated) until it is dismissed, by the user or by the
// dismissal policy of its end; dismissed is final.
enum class ActivityState { active, ended, dismissed };
enum class DismissalPolicy { standard, immediate };

struct ActivityContent {
    foundation::Value state;  // the content state in its keyed encoding
    std::optional<foundation::Date> staleDate;
    double relevanceScore = 0;
    friend bool operator==(const ActivityContent&, const ActivityContent&) = default;
};

// A refusal of the system; what() is its description.
class ActivityError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Activity : public std::enable_shared_from_this<Activity> {
public:
    // Starts an activity of an attributes type (the name of the app's attributes record). Throws ActivityError
    // when live activities are turned off.
    static std::shared_ptr<Activity> request(std::string attributesType, foundation::Value attributes,
                                             ActivityContent content);
    // The app's activities of that type that are not dismissed, oldest first.
    static std::vector<std::shared_ptr<Activity>> activities(const std::string& attributesType);

    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;

    const std::string& id() const { return id_; }
    const std::string& attributesType() const { return attributesType_; }
    const foundation::Value& attributes() const { return attributes_; }
    const ActivityContent& content() const { return content_; }
    ActivityState activityState() const { return state_; }

    // Ends the activity, with its final content when given: it becomes ended, and with the immediate policy
    // dismissed as well. The change and then the completion happen on a later turn of the main queue. Ending
    // a dismissed activity changes nothing but still completes.
    void end(std::optional<ActivityContent> finalContent, DismissalPolicy policy, std::function<void()> completion = {});

    // Calls the handler on the main queue with each later state of the activity; after dismissed, no more.
    void observeStateUpdates(std::function<void(ActivityState)> handler);

private:
    Activity(std::string id, std::string attributesType, foundation::Value attributes, ActivityContent content);
    void changeState(ActivityState state);
    friend void userDismissActivity(Activity& activity);

    std::string id_;
    std::string attributesType_;
    foundation::Value attributes_;
    ActivityContent content_;
    ActivityState state_ = ActivityState::active;
    std::vector<std::function<void(ActivityState)>> observers_;
};

// Whether the user allows this app's live activities (true unless turned off here).
bool areActivitiesEnabled();
void setActivitiesEnabled(bool enabled);

// The user swipes an activity away: it is dismissed at once (observers hear of it on the main queue).
void userDismissActivity(Activity& activity);

// Forgets every activity and allows them again, as a fresh system; for tests.
void resetActivities();

}  // namespace activitykit
