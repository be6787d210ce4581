#include "wirepath/SocketAddressText.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/un.h>

#include <cstring>

namespace wirepath {
namespace {

sockaddr_in v4(const char* address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

sockaddr_in6 v6(const char* address, std::uint16_t port) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, address, &a.sin6_addr);
    return a;
}

template <class A> std::string textOf(const A& address, std::string_view host = {}) {
    return socketAddressText(reinterpret_cast<const sockaddr*>(&address), sizeof address, host);
}

TEST(SocketAddressTextTest, FamilyThenOptionalHostThenAddressAndPort) {
    EXPECT_EQ(textOf(v4("127.0.0.1", 8080)), "[IPv4]127.0.0.1:8080");
    EXPECT_EQ(textOf(v4("93.184.216.34", 443), "example.com"), "[IPv4]example.com/93.184.216.34:443");
    EXPECT_EQ(textOf(v6("::1", 52100)), "[IPv6]::1:52100");
    EXPECT_EQ(textOf(v6("fe80::1", 80), "router"), "[IPv6]router/fe80::1:80");

    sockaddr_un local{};
    local.sun_family = AF_UNIX;
    std::strcpy(local.sun_path, "/tmp/proxy.sock");
    EXPECT_EQ(textOf(local), "[UDS]/tmp/proxy.sock");
}

TEST(SocketAddressTextTest, ShortOrUnknownAddressesAreNotRead) {
    const sockaddr_in address = v4("10.0.0.1", 1);
    EXPECT_EQ(socketAddressText(reinterpret_cast<const sockaddr*>(&address), 4), "[UNKNOWN]");
    EXPECT_EQ(socketAddressText(nullptr, 0), "[UNKNOWN]");
}

}  // namespace
}  // namespace wirepath
