#pragma once
// What the app tells the person through the page that holds the window: notifications (shown in the page and,
// where the person allows it, as the browser's own; a click on one is the person's response) and announcements
// (said by the page's live region, to the person's screen reader).

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "Platform/Foundation/Value.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "Platform/WebUI/Server.h"

namespace webui {

class HostNotifications {
public:
    // Each goes to the page `holder` of `server`; nowhere without either.
    void present(Server* server, std::optional<ClientID> holder, const un::Notification& notification);
    static void askPermission(Server* server, std::optional<ClientID> holder);
    static void announce(Server* server, std::optional<ClientID> holder, const std::string& text);
    // The person clicked a notification: the app comes forward and its delegate hears of it.
    void clicked(const foundation::Object& message);

private:
    // Notifications sent to the page, by identifier, oldest first; only the latest are remembered.
    std::map<std::string, un::Notification> shown_;
    std::deque<std::string> order_;
};

}  // namespace webui
