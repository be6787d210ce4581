#include "Platform/WebUI/HostTabs.h"

#include <algorithm>

namespace webui {

void HostTabs::handOver(std::optional<ClientID> holder, ClientID next) {
    if (holder && *holder != next) {
        std::erase(heldBefore_, *holder);
        heldBefore_.push_back(*holder);
    }
    std::erase(heldBefore_, next);
}

std::optional<ClientID> HostTabs::closed(ClientID id, bool held) {
    std::erase(heldBefore_, id);
    if (!held || heldBefore_.empty()) return std::nullopt;
    return heldBefore_.back();
}

}  // namespace webui
