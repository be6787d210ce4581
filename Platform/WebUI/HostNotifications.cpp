#include "Platform/WebUI/HostNotifications.h"

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Window.h"

namespace webui {

void HostNotifications::present(Server* server, std::optional<ClientID> holder, const un::Notification& notification) {
    if (!server || !holder) return;
    if (shown_.insert_or_assign(notification.identifier, notification).second) order_.push_back(notification.identifier);
    // Only the latest are remembered for their responses.
    if (order_.size() > 64) {
        shown_.erase(order_.front());
        order_.pop_front();
    }
    foundation::Object message{{"type", "notification"},
                               {"id", notification.identifier},
                               {"title", notification.title},
                               {"body", notification.body}};
    server->send(*holder, foundation::toJSON(message));
}

void HostNotifications::askPermission(Server* server, std::optional<ClientID> holder) {
    if (server && holder) server->send(*holder, R"({"type":"notificationPermission"})");
}

void HostNotifications::announce(Server* server, std::optional<ClientID> holder, const std::string& text) {
    if (!server || !holder) return;
    server->send(*holder, foundation::toJSON(foundation::Object{{"type", "announce"}, {"text", text}}));
}

void HostNotifications::clicked(const foundation::Object& message) {
    const foundation::Value* idValue = message.find("id");
    const std::string* id = idValue ? idValue->get<std::string>() : nullptr;
    if (!id) return;
    auto found = shown_.find(*id);
    if (found == shown_.end()) return;
    const un::Notification notification = found->second;
    shown_.erase(found);
    std::erase(order_, *id);
    if (!ui::Application::shared().foregroundActiveWindowScene()) ui::Application::shared().userBecomeActive();
    un::UserNotificationCenter::current().respond(notification, false);
}

}  // namespace webui
