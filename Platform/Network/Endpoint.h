#pragma once
// Where a connection goes: a discovered service or a host and port.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace network {

struct HostPort {
    std::string host;
    std::uint16_t port = 0;
    friend bool operator==(const HostPort&, const HostPort&) = default;
    friend auto operator<=>(const HostPort&, const HostPort&) = default;
};

// A service instance found by browsing, e.g. name "Studio", type "_tarnwick._tcp", domain "local.".
// `resolved` is the address the browse learnt for it, when it learnt one.
struct ServiceEndpoint {
    std::string name;
    std::string type;
    std::string domain;
    std::optional<HostPort> resolved;
    friend bool operator==(const ServiceEndpoint&, const ServiceEndpoint&) = default;
    friend auto operator<=>(const ServiceEndpoint&, const ServiceEndpoint&) = default;
};

using Endpoint = std::variant<ServiceEndpoint, HostPort>;

// For a service: its name up to, not including, the first "." (empty when the name is empty or starts
// with "."). For any other endpoint: nothing.
std::optional<std::string> serviceName(const Endpoint& endpoint);

// The address to connect to: a host and port as they are, a service by what the browse resolved.
std::optional<HostPort> connectAddress(const Endpoint& endpoint);

// The machine's name, as shown to peers that pair with it.
std::string currentDeviceName();

}  // namespace network
