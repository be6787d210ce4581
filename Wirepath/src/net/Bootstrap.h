#pragma once
// Bootstraps make socket channels.
//
// ServerBootstrap binds a listening channel on one loop of a group. Its pipeline receives every
// accepted connection as a ChildChannel message; a handler there may refuse it by not passing it
// on (a refused child is closed at once). What reaches the end of that pipeline is adopted: it gets
// its own loop from the group (in turn), the child options, its initializer's handlers, and becomes
// active.
//
// ClientBootstrap connects a channel on a given loop: the name is resolved asynchronously, the
// initializer runs on the new channel before the connect, and the connect fails after the connect
// timeout (10 seconds unless set).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/Channel.h"
#include "net/EventLoop.h"
#include "net/Future.h"

namespace wirepath {

using ChannelInitializer = std::function<Future<void>(Channel&)>;

class ServerBootstrap {
public:
    explicit ServerBootstrap(EventLoopGroup& group);

    ServerBootstrap& serverOptions(ChannelOptions options);
    ServerBootstrap& childOptions(ChannelOptions options);
    ServerBootstrap& serverInitializer(ChannelInitializer initializer);
    ServerBootstrap& childInitializer(ChannelInitializer initializer);

    // Completes with the bound, listening channel (its local address tells the port for port 0).
    Future<std::shared_ptr<Channel>> bind(const SocketAddress& address);

private:
    EventLoopGroup& group_;
    ChannelOptions serverOptions_;
    ChannelOptions childOptions_;
    ChannelInitializer serverInitializer_;
    ChannelInitializer childInitializer_;
};

class ClientBootstrap {
public:
    explicit ClientBootstrap(std::shared_ptr<EventLoop> loop) : loop_(std::move(loop)) {}

    ClientBootstrap& options(ChannelOptions options);
    ClientBootstrap& connectTimeout(std::chrono::nanoseconds timeout);
    ClientBootstrap& initializer(ChannelInitializer initializer);

    // A host name or an address literal.
    Future<std::shared_ptr<Channel>> connect(const std::string& host, std::uint16_t port);
    Future<std::shared_ptr<Channel>> connect(const SocketAddress& address) { return connect(address.ip, address.port); }

private:
    std::shared_ptr<EventLoop> loop_;
    ChannelOptions options_;
    std::chrono::nanoseconds connectTimeout_ = std::chrono::seconds(10);
    ChannelInitializer initializer_;
};

}  // namespace wirepath
