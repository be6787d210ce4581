#include "App/Capture/Notifications.h"

namespace tarn {

const std::shared_ptr<Notifications>& Notifications::shared() {
    static const std::shared_ptr<Notifications> instance = [] {
        std::shared_ptr<Notifications> made(new Notifications());
        auto& center = un::UserNotificationCenter::current();
        center.setDelegate(made);
        center.setNotificationCategories({un::Category{"proxy", true}});
        return made;
    }();
    return instance;
}

std::set<un::PresentationOption> Notifications::willPresent(const un::Notification&) {
    return {un::PresentationOption::banner};
}

void Notifications::didReceiveResponse(const un::Notification&, bool, std::function<void()> completion) {
    completion();
}

}  // namespace tarn
