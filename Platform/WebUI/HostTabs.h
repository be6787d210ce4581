#pragma once
// The window has one size, so one page (a browser tab) holds it at a time: the newest, or the one that took it
// back. The pages that held it before are remembered, the most recent last: when the holder closes, the one that
// held it last before is offered it again.

#include <optional>
#include <vector>

#include "Platform/WebUI/Server.h"

namespace webui {

class HostTabs {
public:
    // Page `next` takes the window from `holder` (none when no page held it).
    void handOver(std::optional<ClientID> holder, ClientID next);
    // Page `id` closed. When it held the window (`held`), answers the page to offer the window to, if any.
    std::optional<ClientID> closed(ClientID id, bool held);

private:
    std::vector<ClientID> heldBefore_;
};

}  // namespace webui
