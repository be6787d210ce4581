#include "Platform/Network/Endpoint.h"

#include <unistd.h>

#include <climits>

namespace network {

std::optional<std::string> serviceName(const Endpoint& endpoint) {
    const auto* service = std::get_if<ServiceEndpoint>(&endpoint);
    if (!service) return std::nullopt;
    return service->name.substr(0, service->name.find('.'));
}

std::optional<HostPort> connectAddress(const Endpoint& endpoint) {
    if (const auto* hostPort = std::get_if<HostPort>(&endpoint)) return *hostPort;
    return std::get<ServiceEndpoint>(endpoint).resolved;
}

std::string currentDeviceName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Linux";
    return name;
}

}  // namespace network
