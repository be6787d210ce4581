#pragma once
// The live activity that tells the proxy is recording while the tunnel is connected: its attributes and content
// state (handed, in their keyed encoding, to the activity's presentation), and the one manager through which the
// app starts, follows and ends such activities. The app shell decides when (LaunchFlows.h).
//
// Main thread only. Ending is asynchronous; an activity whose end was asked for counts as ending until the
// system has dismissed it, so a connection that comes back in the meantime gets an activity of its own.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Platform/ActivityKit/Activity.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/Date.h"

namespace tarn {

struct RecordingAttributes {
    struct ContentState {
        bool isRecording = true;
        friend bool operator==(const ContentState&, const ContentState&) = default;
        void encode(foundation::KeyedEncoder& e) const { e.encode("isRecording", isRecording); }
        static ContentState decode(const foundation::KeyedDecoder& d) { return {d.decode<bool>("isRecording")}; }
    };

    foundation::Date startTime;
    bool isReceiverEnabled = false;

    // The attributes type the system files these activities under.
    static constexpr std::string_view typeName = "RecordingAttributes";

    void encode(foundation::KeyedEncoder& e) const {
        e.encode("startTime", startTime);
        e.encode("isReceiverEnabled", isReceiverEnabled);
    }
    static RecordingAttributes decode(const foundation::KeyedDecoder& d) {
        return {d.decode<foundation::Date>("startTime"), d.decode<bool>("isReceiverEnabled")};
    }
};

class LiveActivityManagerDelegate {
public:
    virtual ~LiveActivityManagerDelegate() = default;
    // An activity this manager started has been dismissed.
    virtual void liveActivityDidEnd() = 0;
};

class LiveActivityManager {
public:
    using Activity = std::shared_ptr<activitykit::Activity>;

    static LiveActivityManager& shared();

    std::weak_ptr<LiveActivityManagerDelegate> delegate;

    // The system's recording activities that are not dismissed, oldest first.
    std::vector<Activity> currentActivities() const;
    // Those of them whose end nobody has asked for yet: what a connected tunnel already has.
    std::vector<Activity> runningActivities() const;
    // Requests an activity recording since `startTime`; throws activitykit::ActivityError when the system
    // refuses. Follows the new activity until it is dismissed.
    Activity start(foundation::Date startTime, bool isReceiverEnabled);
    // Ends each activity in turn with no final content and immediate dismissal.
    void endActivities(const std::vector<Activity>& activities);

private:
    void observeState(const Activity& activity);
    void endNext(std::shared_ptr<std::vector<Activity>> remaining, std::size_t index);

    std::set<std::string> ending_;
};

}  // namespace tarn
