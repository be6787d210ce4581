#pragma once
// A minimal HTTP/1.1 client for load: sends GET requests for one path, one after another on one keep-alive
// connection through a proxy, reading each response (Content-Length framed) before the next.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tarn::test {

// False on any failure (connect, send, a connection closed early).
inline bool keepAliveClient(int proxyPort, int originPort, const std::string& path, int count) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(proxyPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    const std::string origin = "127.0.0.1:" + std::to_string(originPort);
    const std::string request = "GET http://" + origin + path + " HTTP/1.1\r\nHost: " + origin + "\r\n\r\n";
    std::string buffer;
    char chunk[65536];
    bool ok = true;
    for (int i = 0; ok && i < count; ++i) {
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            ok = false;
            break;
        }
        while (true) {
            const auto end = buffer.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = buffer.find("Content-Length: ");
                const std::size_t length = at < end ? std::stoul(buffer.substr(at + 16)) : 0;
                if (buffer.size() >= end + 4 + length) {
                    buffer.erase(0, end + 4 + length);
                    break;
                }
            }
            const auto n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                ok = false;
                break;
            }
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace tarn::test
