#pragma once
// A minimal HTTP/1.1 client for load: GET requests for one path, one after another on one keep-alive
// connection through a proxy, each response (Content-Length framed) read whole before the next request.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tarn::test {

class KeepAliveConnection {
public:
    KeepAliveConnection(int proxyPort, int originPort, const std::string& path) {
        const std::string origin = "127.0.0.1:" + std::to_string(originPort);
        request_ = "GET http://" + origin + path + " HTTP/1.1\r\nHost: " + origin + "\r\n\r\n";
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(proxyPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~KeepAliveConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    KeepAliveConnection(const KeepAliveConnection&) = delete;
    KeepAliveConnection& operator=(const KeepAliveConnection&) = delete;

    // One request and its whole response; false on any failure (no connection, a connection closed early).
    bool exchange() {
        if (fd_ < 0) return false;
        if (::send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request_.size())) return false;
        char chunk[65536];
        while (true) {
            const auto end = buffer_.find("\r\n\r\n");
            if (end != std::string::npos) {
                const auto at = buffer_.find("Content-Length: ");
                const std::size_t length = at < end ? std::stoul(buffer_.substr(at + 16)) : 0;
                if (buffer_.size() >= end + 4 + length) {
                    buffer_.erase(0, end + 4 + length);
                    return true;
                }
            }
            const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
    std::string request_;
    std::string buffer_;
};

// `count` exchanges on one connection; false on any failure.
inline bool keepAliveClient(int proxyPort, int originPort, const std::string& path, int count) {
    KeepAliveConnection connection(proxyPort, originPort, path);
    for (int i = 0; i < count; ++i)
        if (!connection.exchange()) return false;
    return true;
}

}  // namespace tarn::test
