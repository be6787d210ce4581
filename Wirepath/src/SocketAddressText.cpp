#include "wirepath/SocketAddressText.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wirepath {

namespace {
std::string hostPrefix(std::string_view family, std::string_view hostName) {
    std::string text = "[" + std::string(family) + "]";
    if (!hostName.empty()) {
        text += hostName;
        text += '/';
    }
    return text;
}
}  // namespace

std::string socketAddressText(const sockaddr* address, socklen_t length, std::string_view hostName) {
    if (!address || length < static_cast<socklen_t>(sizeof(sa_family_t))) return "[UNKNOWN]";
    char numeric[INET6_ADDRSTRLEN] = {};
    switch (address->sa_family) {
        case AF_INET: {
            if (length < static_cast<socklen_t>(sizeof(sockaddr_in))) break;
            sockaddr_in v4;
            std::memcpy(&v4, address, sizeof v4);
            inet_ntop(AF_INET, &v4.sin_addr, numeric, sizeof numeric);
            return hostPrefix("IPv4", hostName) + numeric + ":" + std::to_string(ntohs(v4.sin_port));
        }
        case AF_INET6: {
            if (length < static_cast<socklen_t>(sizeof(sockaddr_in6))) break;
            sockaddr_in6 v6;
            std::memcpy(&v6, address, sizeof v6);
            inet_ntop(AF_INET6, &v6.sin6_addr, numeric, sizeof numeric);
            return hostPrefix("IPv6", hostName) + numeric + ":" + std::to_string(ntohs(v6.sin6_port));
        }
        case AF_UNIX: {
            sockaddr_un local{};
            const std::size_t size = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof local);
            std::memcpy(&local, address, size);
            const std::size_t pathCapacity = size - offsetof(sockaddr_un, sun_path);
            return "[UDS]" + std::string(local.sun_path, strnlen(local.sun_path, pathCapacity));
        }
        default: break;
    }
    return "[UNKNOWN]";
}

}  // namespace wirepath
