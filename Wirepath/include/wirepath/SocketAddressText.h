#pragma once
// The text form of a socket address used in log items: "[IPv4]" or "[IPv6]", then "host/" when a host name
// is known, then the numeric address (IPv6 without brackets), ":" and the port; "[UDS]" then the path for a
// Unix-domain socket.

#include <string>
#include <string_view>

#include <sys/socket.h>

namespace wirepath {

// `length` bounds what is read of `address`; an address family other than the three gives "[UNKNOWN]".
std::string socketAddressText(const sockaddr* address, socklen_t length, std::string_view hostName = {});

}  // namespace wirepath
