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
    Present present;
    {
        std::lock_guard lock(lock_);
        delivered_.push_back({notification, presentation});
        // Shown only where the person allowed alerts.
        if (presentation.contains(PresentationOption::banner) && authorization_ == AuthorizationStatus::authorized &&
            allowed_.contains(AuthorizationOption::alert))
            present = present_;
    }
    if (present) present(notification);
}

void UserNotificationCenter::setPresenter(Present present, std::function<void()> permissionAsked) {
    std::lock_guard lock(lock_);
    present_ = std::move(present);
    permissionAsked_ = std::move(permissionAsked);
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

void UserNotificationCenter::requestAuthorization(std::set<AuthorizationOption> options,
                                                  AuthorizationCompletion completion) {
    AuthorizationStatus status;
    std::function<void()> asked;
    {
        std::lock_guard lock(lock_);
        status = authorization_;
        requested_ = options;
        if (status == AuthorizationStatus::notDetermined) {
            if (!prompt_) {
                prompt_ = std::move(options);
                ++promptCount_;
                asked = permissionAsked_;
            }
            waiting_.push_back(std::move(completion));
        }
    }
    if (status == AuthorizationStatus::notDetermined) {
        if (asked) asked();
        return;
    }
    if (completion) completion(status == AuthorizationStatus::authorized, std::nullopt);
}

AuthorizationStatus UserNotificationCenter::authorizationStatus() const {
    std::lock_guard lock(lock_);
    return authorization_;
}

std::optional<std::set<AuthorizationOption>> UserNotificationCenter::shownPrompt() const {
    std::lock_guard lock(lock_);
    return prompt_;
}

int UserNotificationCenter::promptCount() const {
    std::lock_guard lock(lock_);
    return promptCount_;
}

bool UserNotificationCenter::userAnswerPrompt(bool allow) {
    std::vector<AuthorizationCompletion> waiting;
    {
        std::lock_guard lock(lock_);
        if (!prompt_) return false;
        allowed_ = allow ? *prompt_ : std::set<AuthorizationOption>{};
        prompt_.reset();
        authorization_ = allow ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        waiting.swap(waiting_);
    }
    for (auto& completion : waiting)
        if (completion) completion(allow, std::nullopt);
    return true;
}

NotificationSettings UserNotificationCenter::notificationSettings() const {
    std::lock_guard lock(lock_);
    return {authorization_, allowed_, prompt_};
}

void UserNotificationCenter::userChangeAuthorization(bool allow) {
    std::function<void()> asked;
    if (!userAnswerPrompt(allow)) {
        std::lock_guard lock(lock_);
        authorization_ = allow ? AuthorizationStatus::authorized : AuthorizationStatus::denied;
        if (!allow) allowed_.clear();
        else if (!requested_.empty()) allowed_ = requested_;
        else allowed_ = {AuthorizationOption::alert, AuthorizationOption::sound, AuthorizationOption::badge};
    }
    if (allow) {
        std::lock_guard lock(lock_);
        asked = permissionAsked_;
    }
    if (asked) asked();
}

void UserNotificationCenter::resetAuthorization() {
    std::lock_guard lock(lock_);
    authorization_ = AuthorizationStatus::notDetermined;
    allowed_.clear();
    requested_.clear();
    prompt_.reset();
    waiting_.clear();
    promptCount_ = 0;
}

}  // namespace un
