#pragma once
// The user-notification centre, as a record of what would be shown: notifications added by the tunnel, the
// categories the app registers, the presentation its delegate chooses, and the app's permission to notify.
// Safe to use from any thread; the delegate is called on the thread that adds a notification.
//
// Where notifications show is the presenter's, which a renderer installs: it is handed each notification that
// the delegate presents as a banner while the app may show alerts (authorized, alerts allowed), and hears when
// the app's prompt for permission shows or the person allows notifications (so it can ask its own system too).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace un {

struct Category {
    std::string identifier;
    bool hiddenPreviewsShowTitle = false;
};

struct Notification {
    std::string identifier;
    std::string title;
    std::string body;
    std::string categoryIdentifier;
};

enum class PresentationOption { banner, sound, badge, list };

enum class AuthorizationOption { badge, sound, alert };
enum class AuthorizationStatus { notDetermined, denied, authorized };

// What the system's settings show for the app's notifications.
struct NotificationSettings {
    AuthorizationStatus authorizationStatus = AuthorizationStatus::notDetermined;
    // What the app may use: the options the app last asked for (all, when it never asked); none unless
    // authorized.
    std::set<AuthorizationOption> allowedOptions;
    // The options of the prompt waiting for the person's answer.
    std::optional<std::set<AuthorizationOption>> pendingPrompt;
};

class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;
    // While the app is in the foreground: how to present it.
    virtual std::set<PresentationOption> willPresent(const Notification& notification) = 0;
    // The user tapped or dismissed it; `completion` must be called once.
    virtual void didReceiveResponse(const Notification& notification, bool dismissed, std::function<void()> completion) = 0;
};

class UserNotificationCenter {
public:
    static UserNotificationCenter& current();

    void setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate);
    void setNotificationCategories(std::vector<Category> categories);
    std::vector<Category> notificationCategories() const;

    // Delivers the notification: recorded, and presented as the delegate chooses.
    void add(const Notification& notification);
    // Records the user's response and passes it to the delegate; true once the delegate completed it.
    bool respond(const Notification& notification, bool dismissed);

    struct Delivered {
        Notification notification;
        std::set<PresentationOption> presentation;
    };
    std::vector<Delivered> deliveredNotifications() const;
    void removeAllDeliveredNotifications();

    // Asks for permission to notify. The first request shows the system's prompt once; the completion (granted,
    // or an error text) runs when the user answers it, on the thread that answers. Once answered, every request
    // completes at once, on the calling thread, with the stored answer and no prompt.
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<std::string> error)>;
    void requestAuthorization(std::set<AuthorizationOption> options, AuthorizationCompletion completion);
    AuthorizationStatus authorizationStatus() const;
    // The options of the request that showed the prompt, while it is shown.
    std::optional<std::set<AuthorizationOption>> shownPrompt() const;
    // How many times the prompt has been shown.
    int promptCount() const;
    // The user allows or refuses in the prompt; false when none is shown.
    bool userAnswerPrompt(bool allow);
    NotificationSettings notificationSettings() const;
    // The person allows or refuses notifications in the system's settings: a prompt still waiting is answered so,
    // and the permission changes whatever it was.
    void userChangeAuthorization(bool allow);
    // Forgets the permission and the prompt, as a fresh installation; for tests.
    void resetAuthorization();

    // Installs the presenter (empty functions remove it). Both are called on the thread that adds the
    // notification or asks for permission, without the centre's lock held.
    using Present = std::function<void(const Notification&)>;
    void setPresenter(Present present, std::function<void()> permissionAsked = {});

private:
    mutable std::mutex lock_;
    AuthorizationStatus authorization_ = AuthorizationStatus::notDetermined;
    std::optional<std::set<AuthorizationOption>> prompt_;
    std::set<AuthorizationOption> allowed_;
    std::set<AuthorizationOption> requested_;
    std::vector<AuthorizationCompletion> waiting_;
    int promptCount_ = 0;
    std::weak_ptr<NotificationCenterDelegate> delegate_;
    std::vector<Category> categories_;
    std::vector<Delivered> delivered_;
    Present present_;
    std::function<void()> permissionAsked_;
};

}  // namespace un
