#pragma once
// A TCP relay made of two glued channels: every accepted connection gets an upstream connection
// to a fixed target on its own loop, and a GlueHandler pair joins the two.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "net/ChannelOptions.h"
#include "net/EventLoop.h"

namespace wirepath::test {

class GluedRelay {
public:
    GluedRelay(std::string targetHost, std::uint16_t targetPort, std::size_t threads = 1, ChannelOptions clientOptions = {});
    ~GluedRelay();
    std::uint16_t port() const { return port_; }
    // The most bytes seen waiting in a client connection's write queue, sampled as writes happen.
    std::size_t maxQueuedToClient() const { return maxQueued_->load(); }

private:
    EventLoopGroup group_;
    std::shared_ptr<std::atomic<std::size_t>> maxQueued_ = std::make_shared<std::atomic<std::size_t>>(0);
    std::uint16_t port_ = 0;
};

}  // namespace wirepath::test
