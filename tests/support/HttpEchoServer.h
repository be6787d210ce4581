#pragma once
// An HTTP/1.1 echo server on the channel layer, listening on 127.0.0.1 on a free port.
// Each response carries "<METHOD> <target>\n" followed by the request body; a target under
// /chunked/ is answered chunked, any other with Content-Length; HEAD gets the head alone.

#include <atomic>
#include <cstdint>
#include <memory>

#include "net/EventLoop.h"

namespace wirepath::test {

class HttpEchoServer {
public:
    HttpEchoServer();
    ~HttpEchoServer();
    std::uint16_t port() const { return port_; }
    int connectionsAccepted() const { return accepted_->load(); }

private:
    EventLoopGroup group_{2};
    std::shared_ptr<std::atomic<int>> accepted_ = std::make_shared<std::atomic<int>>(0);
    std::uint16_t port_ = 0;
};

}  // namespace wirepath::test
