#pragma once
// The app's delegate of the notification centre: registers the category "proxy", shows notifications that
// arrive in the foreground as banners only, and completes every response at once without further effect.

#include <memory>

#include "Platform/UserNotifications/UserNotifications.h"

namespace tarn {

class Notifications final : public un::NotificationCenterDelegate {
public:
    // Created on first use; lives for the rest of the process.
    static const std::shared_ptr<Notifications>& shared();

    un::UserNotificationCenter& notificationCenter() const { return un::UserNotificationCenter::current(); }

    std::set<un::PresentationOption> willPresent(const un::Notification& notification) override;
    void didReceiveResponse(const un::Notification& notification, bool dismissed, std::function<void()> completion) override;

private:
    Notifications() = default;
};

}  // namespace tarn
