#pragma once
// The user-notification centre, as a record of what would be shown: notifications added by the tunnel, the
// categories the app registers, and the presentation its delegate chooses. Safe to use from any thread; the
// delegate is called on the thread that adds a notification.

#include <functional>
#include <memory>
#include <mutex>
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

private:
    mutable std::mutex lock_;
    std::weak_ptr<NotificationCenterDelegate> delegate_;
    std::vector<Category> categories_;
    std::vector<Delivered> delivered_;
};

}  // namespace un
