#include "net/SocketAddress.h"

#include <arpa/inet.h>

namespace wirepath {

std::string SocketAddress::description() const {
    return std::string(family == Family::ipv4 ? "[IPv4]" : "[IPv6]") + ip + ":" + std::to_string(port);
}

std::optional<SocketAddress> SocketAddress::fromLiteral(std::string_view ip, std::uint16_t port) {
    std::string text(ip);
    unsigned char bytes[16];
    char canonical[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        inet_ntop(AF_INET, bytes, canonical, sizeof canonical);
        return SocketAddress{Family::ipv4, canonical, port};
    }
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        inet_ntop(AF_INET6, bytes, canonical, sizeof canonical);
        return SocketAddress{Family::ipv6, canonical, port};
    }
    return std::nullopt;
}

}  // namespace wirepath
