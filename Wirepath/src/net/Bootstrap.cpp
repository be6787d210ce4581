#include "net/Bootstrap.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "net/Pipeline.h"
#include "net/SocketChannel.h"

namespace wirepath {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Last in a listening pipeline: what reaches it is adopted, initialized and activated on its own loop.
class ChildAdopter final : public ChannelHandler {
public:
    explicit ChildAdopter(ChannelInitializer initializer) : initializer_(std::move(initializer)) {}

    void channelRead(ChannelHandlerContext& ctx, Message message) override {
        auto* child = std::get_if<ChildChannel>(&message);
        if (!child) return ctx.fireChannelRead(std::move(message));
        auto socketChannel = std::static_pointer_cast<SocketChannel>(*child);
        socketChannel->markAdopted();
        socketChannel->eventLoop().execute([socketChannel, initializer = initializer_] {
            auto initialized = initializer ? initializer(*socketChannel) : Future<void>::succeeded(socketChannel->eventLoop());
            initialized.whenComplete([socketChannel](const Result<void>& result) {
                if (result.isSuccess()) socketChannel->activate();
                else socketChannel->closeNow();
            });
        });
    }

private:
    ChannelInitializer initializer_;
};

std::exception_ptr systemError(const error_code& error, const std::string& detail) {
    return std::make_exception_ptr(NetError(std::error_code(error), detail));
}

}  // namespace

ServerBootstrap::ServerBootstrap(EventLoopGroup& group) : group_(group) {
    serverOptions_.reuseAddress = true;
    serverOptions_.maxMessagesPerRead = 16;
}

ServerBootstrap& ServerBootstrap::serverOptions(ChannelOptions options) {
    serverOptions_ = options;
    return *this;
}
ServerBootstrap& ServerBootstrap::childOptions(ChannelOptions options) {
    childOptions_ = options;
    return *this;
}
ServerBootstrap& ServerBootstrap::serverInitializer(ChannelInitializer initializer) {
    serverInitializer_ = std::move(initializer);
    return *this;
}
ServerBootstrap& ServerBootstrap::childInitializer(ChannelInitializer initializer) {
    childInitializer_ = std::move(initializer);
    return *this;
}

Future<std::shared_ptr<Channel>> ServerBootstrap::bind(const SocketAddress& address) {
    auto loop = group_.next();
    Promise<std::shared_ptr<Channel>> promise(*loop);
    EventLoopGroup* group = &group_;
    auto channel = std::make_shared<ServerSocketChannel>(loop, serverOptions_, childOptions_, [group] { return group->next(); });
    loop->execute([channel, address, promise, serverInit = serverInitializer_, childInit = childInitializer_] {
        error_code error;
        auto ip = asio::ip::make_address(address.ip, error);
        if (error) return promise.fail(systemError(error, "not an IP address: " + address.ip));
        try {
            channel->bindAndListen(asio::ip::tcp::endpoint(ip, address.port));
        } catch (...) {
            channel->doClose(CloseMode::all, {});
            return promise.fail(std::current_exception());
        }
        auto initialized = serverInit ? serverInit(*channel) : Future<void>::succeeded(channel->eventLoop());
        initialized
            .flatMap([channel, childInit] { return channel->pipeline().addLast(std::make_shared<ChildAdopter>(childInit)); })
            .whenComplete([channel, promise](const Result<void>& result) {
                if (!result.isSuccess()) {
                    channel->doClose(CloseMode::all, {});
                    return promise.fail(result.error());
                }
                channel->activate();
                promise.succeed(channel);
            });
    });
    return promise.future();
}

ClientBootstrap& ClientBootstrap::options(ChannelOptions options) {
    options_ = options;
    return *this;
}
ClientBootstrap& ClientBootstrap::connectTimeout(std::chrono::nanoseconds timeout) {
    connectTimeout_ = timeout;
    return *this;
}
ClientBootstrap& ClientBootstrap::initializer(ChannelInitializer initializer) {
    initializer_ = std::move(initializer);
    return *this;
}

namespace {
struct ConnectAttempt {
    std::shared_ptr<SocketChannel> channel;
    Promise<std::shared_ptr<Channel>> promise;
    asio::ip::tcp::resolver resolver;
    asio::steady_timer timer;
    bool timedOut = false;
    bool finished = false;

    ConnectAttempt(std::shared_ptr<SocketChannel> c, Promise<std::shared_ptr<Channel>> p, asio::io_context& context)
        : channel(std::move(c)), promise(std::move(p)), resolver(context), timer(context) {}

    void fail(std::exception_ptr error) {
        if (finished) return;
        finished = true;
        timer.cancel();
        resolver.cancel();
        channel->closeNow();
        promise.fail(std::move(error));
    }
    void succeed() {
        if (finished) return;
        finished = true;
        timer.cancel();
        channel->activate();
        promise.succeed(channel);
    }
};
}  // namespace

Future<std::shared_ptr<Channel>> ClientBootstrap::connect(const std::string& host, std::uint16_t port) {
    Promise<std::shared_ptr<Channel>> promise(*loop_);
    auto loop = loop_;
    loop->execute([loop, host, port, promise, options = options_, timeout = connectTimeout_, init = initializer_] {
        auto& context = *loop->ioContext();
        auto channel = std::make_shared<SocketChannel>(loop, options, asio::ip::tcp::socket(context));
        auto attempt = std::make_shared<ConnectAttempt>(channel, promise, context);
        auto now = EventLoop::Clock::now();
        auto delay = std::chrono::duration_cast<EventLoop::Clock::duration>(timeout);
        attempt->timer.expires_at(delay >= EventLoop::never() - now ? EventLoop::never() : now + delay);
        attempt->timer.async_wait([attempt, host, port](const error_code& error) {
            if (error || attempt->finished) return;
            attempt->timedOut = true;
            attempt->fail(makeError(ChannelErrc::connectTimeout, host + ":" + std::to_string(port)));
        });
        auto connectTo = [attempt, host, port](const asio::ip::tcp::resolver::results_type& endpoints) {
            asio::async_connect(attempt->channel->socket(), endpoints,
                                [attempt, host, port](const error_code& error, const asio::ip::tcp::endpoint&) {
                                    if (attempt->finished) return;
                                    if (error) return attempt->fail(systemError(error, "connect " + host + ":" + std::to_string(port)));
                                    attempt->succeed();
                                });
        };
        auto initialized = init ? init(*channel) : Future<void>::succeeded(*loop);
        initialized.whenComplete([attempt, host, port, connectTo](const Result<void>& result) {
            if (!result.isSuccess()) return attempt->fail(result.error());
            if (attempt->finished) return;
            error_code error;
            auto ip = asio::ip::make_address(host, error);
            if (!error) {
                auto endpoints = asio::ip::tcp::resolver::results_type::create(asio::ip::tcp::endpoint(ip, port), host,
                                                                              std::to_string(port));
                return connectTo(endpoints);
            }
            attempt->resolver.async_resolve(host, std::to_string(port),
                                            [attempt, host, connectTo](const error_code& resolveError,
                                                                       const asio::ip::tcp::resolver::results_type& endpoints) {
                                                if (attempt->finished) return;
                                                if (resolveError) return attempt->fail(systemError(resolveError, "resolve " + host));
                                                connectTo(endpoints);
                                            });
        });
    });
    return promise.future();
}

}  // namespace wirepath
