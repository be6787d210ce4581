#pragma once
// An IP socket address: address text as inet_ntop writes it, and a port.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wirepath {

struct SocketAddress {
    enum class Family { ipv4, ipv6 };
    Family family = Family::ipv4;
    std::string ip;
    std::uint16_t port = 0;

    // "[IPv4]127.0.0.1:8080", "[IPv6]::1:8080".
    std::string description() const;
    bool operator==(const SocketAddress&) const = default;

    // An IPv4 or IPv6 literal (no name resolution); nothing for any other text.
    static std::optional<SocketAddress> fromLiteral(std::string_view ip, std::uint16_t port);
};

}  // namespace wirepath
