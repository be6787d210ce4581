#pragma once
// The TCP transports behind Channel: a connected socket and a listening socket. Made by the
// bootstraps; handlers see them only as Channel.

#include <boost/asio/ip/tcp.hpp>

#include <deque>
#include <functional>
#include <memory>

#include "net/Channel.h"

namespace wirepath {

class SocketChannel final : public Channel {
public:
    SocketChannel(std::shared_ptr<EventLoop> loop, ChannelOptions options, boost::asio::ip::tcp::socket socket);
    ~SocketChannel() override;

    bool isActive() const override { return state_ == State::active; }
    std::optional<SocketAddress> localAddress() const override { return local_; }
    std::optional<SocketAddress> remoteAddress() const override { return remote_; }
    std::size_t queuedWriteBytes() const override { return queuedBytes_; }

    boost::asio::ip::tcp::socket& socket() { return socket_; }
    // On the channel's loop, once connected: applies the options, fires channelActive and starts reading.
    void activate();
    // For the server bootstrap: whether a listening pipeline passed this child on.
    bool isAdopted() const { return adopted_; }
    void markAdopted() { adopted_ = true; }

    void doWrite(Message message, Promise<void> promise) override;
    void doFlush() override;
    void doRead() override;
    void doClose(CloseMode mode, Promise<void> promise) override;
    // Closes at once (no pipeline trip); the error, if any, is fired first.
    void closeNow(std::exception_ptr error = nullptr);

private:
    enum class State { fresh, active, closed };
    struct PendingWrite {
        ByteBuffer bytes;
        Promise<void> promise;
    };
    void onReadable(const boost::system::error_code& error);
    void onReceived(ByteBuffer buffer, const boost::system::error_code& error, std::size_t n);
    // One received chunk through the pipeline, with the receive size adapted; false when the channel stopped.
    bool deliver(ByteBuffer buffer, std::size_t n, bool& filled);
    // The peer ended its side: half closed when the options allow it, else closed.
    void inputEnded();
    void writeFlushed();
    void shutdownOutputNow();
    void failWrites(std::deque<PendingWrite>& writes, const std::exception_ptr& error);

    boost::asio::ip::tcp::socket socket_;
    State state_ = State::fresh;
    std::optional<SocketAddress> local_;
    std::optional<SocketAddress> remote_;
    bool adopted_ = false;
    bool readArmed_ = false;
    bool inputShut_ = false;
    bool outputShut_ = false;
    bool outputShutdownPending_ = false;
    bool writeArmed_ = false;
    bool inWriteLoop_ = false;
    std::size_t receiveSize_;
    // The last read filled its buffer: more is likely waiting.
    bool lastReadFilled_ = false;
    std::deque<PendingWrite> unflushed_;
    std::deque<PendingWrite> flushed_;
    std::size_t queuedBytes_ = 0;
};

class ServerSocketChannel final : public Channel {
public:
    using ChildLoopPicker = std::function<std::shared_ptr<EventLoop>()>;
    ServerSocketChannel(std::shared_ptr<EventLoop> loop, ChannelOptions options, ChannelOptions childOptions,
                        ChildLoopPicker pickChildLoop);

    // On the loop: opens, binds and listens; throws NetError with the system's code on failure.
    void bindAndListen(const boost::asio::ip::tcp::endpoint& endpoint);
    void activate();

    bool isActive() const override { return active_; }
    std::optional<SocketAddress> localAddress() const override { return local_; }
    std::optional<SocketAddress> remoteAddress() const override { return std::nullopt; }

    void doWrite(Message message, Promise<void> promise) override;
    void doFlush() override {}
    void doRead() override;
    void doClose(CloseMode mode, Promise<void> promise) override;

private:
    void onAcceptable(const boost::system::error_code& error);

    boost::asio::ip::tcp::acceptor acceptor_;
    ChannelOptions childOptions_;
    ChildLoopPicker pickChildLoop_;
    bool active_ = false;
    bool closed_ = false;
    bool readArmed_ = false;
    std::optional<SocketAddress> local_;
};

SocketAddress toSocketAddress(const boost::asio::ip::tcp::endpoint& endpoint);

}  // namespace wirepath
