#include "Platform/UserNotifications/UserNotifications.h"

namespace un {

UserNotificationCenter& UserNotificationCenter::current() {
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate) {
    std::lock_guard lock(lock_);
    delegate_ = std::move(delegate);
}

void UserNotificationCenter::setNotificationCategories(std::vector<Category> categories) {
    std::lock_guard lock(lock_);
    categories_ = std::move(categories);
}

std::vector<Category> UserNotificationCenter::notificationCategories() const {
    std::lock_guard lock(lock_);
    return categories_;
}

void UserNotificationCenter::add(const Notification& notification) {
    std::shared_ptr<NotificationCenterDelegate> delegate;
    {
        std::lock_guard lock(lock_);
        delegate = delegate_.lock();
    }
    std::set<PresentationOption> presentation;
    if (delegate) presentation = delegate->willPresent(notification);
    std::lock_guard lock(lock_);
    delivered_.push_back({notification, presentation});
}

bool UserNotificationCenter::respond(const Notification& notification, bool dismissed) {
    std::shared_ptr<NotificationCenterDelegate> delegate;
    {
        std::lock_guard lock(lock_);
        delegate = delegate_.lock();
    }
    if (!delegate) return false;
    bool completed = false;
    delegate->didReceiveResponse(notification, dismissed, [&completed] { completed = true; });
    return completed;
}

std::vector<UserNotificationCenter::Delivered> UserNotificationCenter::deliveredNotifications() const {
    std::lock_guard lock(lock_);
    return delivered_;
}

void UserNotificationCenter::removeAllDeliveredNotifications() {
    std::lock_guard lock(lock_);
    delivered_.clear();
}

}  // namespace un
