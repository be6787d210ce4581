#include "net/SocketChannel.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/socket_base.hpp>

#include <array>

#include "net/Pipeline.h"

namespace wirepath {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {
// How many queued buffers one gather write hands to the kernel.
constexpr std::size_t kMaxGather = 64;
// The most a read waiting between messages asks for (and holds meanwhile).
constexpr std::size_t kBetweenMessagesReceiveSize = 2048;

std::exception_ptr systemError(const error_code& error) {
    return std::make_exception_ptr(NetError(std::error_code(error)));
}
}  // namespace

SocketAddress toSocketAddress(const asio::ip::tcp::endpoint& endpoint) {
    auto address = endpoint.address();
    return SocketAddress{address.is_v4() ? SocketAddress::Family::ipv4 : SocketAddress::Family::ipv6, address.to_string(),
                         endpoint.port()};
}

SocketChannel::SocketChannel(std::shared_ptr<EventLoop> loop, ChannelOptions options, asio::ip::tcp::socket socket)
    : Channel(std::move(loop), options), socket_(std::move(socket)), receiveSize_(options.receiveBuffer.initial) {}

SocketChannel::~SocketChannel() = default;

void SocketChannel::activate() {
    if (state_ != State::fresh) return;
    error_code ignored;
    socket_.non_blocking(true, ignored);
    socket_.set_option(asio::ip::tcp::no_delay(options_.tcpNoDelay), ignored);
    if (options_.reuseAddress) socket_.set_option(asio::socket_base::reuse_address(true), ignored);
    if (options_.sendBufferSize) socket_.set_option(asio::socket_base::send_buffer_size(*options_.sendBufferSize), ignored);
    if (auto endpoint = socket_.local_endpoint(ignored); !ignored) local_ = toSocketAddress(endpoint);
    if (auto endpoint = socket_.remote_endpoint(ignored); !ignored) remote_ = toSocketAddress(endpoint);
    state_ = State::active;
    loop_->channelOpened(shared_from_this());
    // Writes flushed while the connect was under way go out now.
    if (!flushed_.empty()) writeFlushed();
    if (state_ != State::active) return;
    pipeline_->fireChannelActive();
    if (options_.autoRead && isActive()) pipeline_->read();
}

// Two ways to wait. While data streams in (the last read filled its buffer) the channel waits for
// readability and then reads as much as it may. Otherwise the connection is probably between
// messages: it waits with a small buffer in hand, which spares the reactor re-arming its registration
// for each wait and keeps what an idle connection holds small.
void SocketChannel::doRead() {
    if (state_ != State::active || inputShut_ || readArmed_) return;
    readArmed_ = true;
    if (!lastReadFilled_) {
        std::size_t size = std::min(receiveSize_, kBetweenMessagesReceiveSize);
        ByteBuffer buffer(size);
        auto* data = buffer.writablePointer();
        socket_.async_receive(asio::buffer(data, size),
                              [self = std::static_pointer_cast<SocketChannel>(shared_from_this()),
                               buffer = std::move(buffer)](const error_code& error, std::size_t n) mutable {
                                  self->onReceived(std::move(buffer), error, n);
                              });
        return;
    }
    socket_.async_wait(asio::socket_base::wait_read,
                       [self = std::static_pointer_cast<SocketChannel>(shared_from_this())](const error_code& error) {
                           self->onReadable(error);
                       });
}

void SocketChannel::onReadable(const error_code& waitError) {
    readArmed_ = false;
    if (state_ != State::active || inputShut_) return;
    if (waitError) {
        if (waitError != asio::error::operation_aborted) closeNow(systemError(waitError));
        return;
    }
    bool readSomething = false;
    bool drained = false;
    for (int i = 0; i < std::max(options_.maxMessagesPerRead, 1) && state_ == State::active && !inputShut_; ++i) {
        ByteBuffer buffer = ByteBuffer::forReceiving(receiveSize_);
        error_code error;
        std::size_t n = socket_.read_some(asio::buffer(buffer.writablePointer(), receiveSize_), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            drained = true;
            break;
        }
        if (error == asio::error::eof) {
            if (readSomething) pipeline_->fireChannelReadComplete();
            inputEnded();
            return;
        }
        if (error) {
            if (readSomething) pipeline_->fireChannelReadComplete();
            closeNow(systemError(error));
            return;
        }
        bool filled = false;
        readSomething = true;
        if (!deliver(std::move(buffer), n, filled)) break;
        if (!filled) {
            drained = true;
            break;
        }
    }
    if (readSomething) pipeline_->fireChannelReadComplete();
    if (state_ != State::active || inputShut_) return;
    if (!readSomething && drained) {
        doRead();  // woken without data: wait again for the read that was asked for
        return;
    }
    if (options_.autoRead) pipeline_->read();
}

void SocketChannel::onReceived(ByteBuffer buffer, const error_code& error, std::size_t n) {
    readArmed_ = false;
    if (state_ != State::active || inputShut_ || error == asio::error::operation_aborted) return;
    if (error == asio::error::eof) return inputEnded();
    if (error) return closeNow(systemError(error));
    bool filled = false;
    deliver(std::move(buffer), n, filled);
    pipeline_->fireChannelReadComplete();
    if (state_ != State::active || inputShut_) return;
    if (options_.autoRead) pipeline_->read();
}

bool SocketChannel::deliver(ByteBuffer buffer, std::size_t n, bool& filled) {
    std::size_t requested = buffer.capacity();
    buffer.moveWriterIndex(n);
    // Adaptive sizing: grow after a full read of the full size, shrink after a small one.
    filled = n == requested;
    if (filled) {
        if (requested == receiveSize_) receiveSize_ = std::min(receiveSize_ * 2, options_.receiveBuffer.maximum);
    } else if (n < receiveSize_ / 4) {
        receiveSize_ = std::max(receiveSize_ / 2, options_.receiveBuffer.minimum);
    }
    lastReadFilled_ = filled;
    pipeline_->fireChannelRead(std::move(buffer));
    return state_ == State::active && !inputShut_;
}

void SocketChannel::inputEnded() {
    if (options_.allowHalfClosure) {
        inputShut_ = true;
        pipeline_->fireUserEvent(ChannelInputClosed{});
        if (outputShut_) closeNow();
    } else {
        closeNow();
    }
}

void SocketChannel::doWrite(Message message, Promise<void> promise) {
    auto* bytes = std::get_if<ByteBuffer>(&message);
    std::exception_ptr refusal;
    if (!bytes) refusal = makeError(ChannelErrc::unsupportedMessage, messageKindName(message));
    else if (state_ == State::closed) refusal = makeError(ChannelErrc::ioOnClosedChannel);
    else if (outputShut_ || outputShutdownPending_) refusal = makeError(ChannelErrc::outputClosed);
    if (refusal) {
        if (promise) promise.fail(refusal);
        else if (!bytes) pipeline_->fireErrorCaught(refusal);
        return;
    }
    queuedBytes_ += bytes->readableBytes();
    unflushed_.push_back({std::move(*bytes), std::move(promise)});
    if (queuedBytes_ > options_.writeBufferHighWatermark) setWritable(false);
}

void SocketChannel::doFlush() {
    if (unflushed_.empty()) return;
    for (auto& write : unflushed_) flushed_.push_back(std::move(write));
    unflushed_.clear();
    if (state_ == State::active && !writeArmed_ && !inWriteLoop_) writeFlushed();
}

void SocketChannel::writeFlushed() {
    inWriteLoop_ = true;
    while (state_ == State::active && !flushed_.empty()) {
        std::array<asio::const_buffer, kMaxGather> buffers;
        std::size_t count = 0;
        for (auto it = flushed_.begin(); it != flushed_.end() && count < kMaxGather; ++it) {
            auto view = it->bytes.readableView();
            buffers[count++] = asio::const_buffer(view.data(), view.size());
        }
        error_code error;
        std::size_t written = socket_.write_some(std::span(buffers.data(), count), error);
        if (error == asio::error::would_block || error == asio::error::try_again) {
            writeArmed_ = true;
            socket_.async_wait(asio::socket_base::wait_write,
                               [self = std::static_pointer_cast<SocketChannel>(shared_from_this())](const error_code& waitError) {
                                   self->writeArmed_ = false;
                                   if (self->state_ != State::active) return;
                                   if (waitError) return self->closeNow(systemError(waitError));
                                   self->writeFlushed();
                               });
            inWriteLoop_ = false;
            return;
        }
        if (error) {
            inWriteLoop_ = false;
            closeNow(systemError(error));
            return;
        }
        queuedBytes_ -= written;
        // Completing a promise may write, flush or close: each entry leaves the queue first.
        while (!flushed_.empty()) {
            auto& front = flushed_.front();
            std::size_t take = std::min(written, front.bytes.readableBytes());
            front.bytes.moveReaderIndex(take);
            written -= take;
            if (!front.bytes.empty()) break;
            Promise<void> done = std::move(front.promise);
            flushed_.pop_front();
            if (done) done.succeed();
        }
        if (!writable_ && queuedBytes_ < options_.writeBufferLowWatermark) setWritable(true);
    }
    inWriteLoop_ = false;
    if (state_ == State::active && flushed_.empty() && outputShutdownPending_) shutdownOutputNow();
}

void SocketChannel::shutdownOutputNow() {
    outputShutdownPending_ = false;
    outputShut_ = true;
    error_code ignored;
    socket_.shutdown(asio::socket_base::shutdown_send, ignored);
    pipeline_->fireUserEvent(ChannelOutputClosed{});
    if (inputShut_) closeNow();
}

void SocketChannel::doClose(CloseMode mode, Promise<void> promise) {
    if (state_ == State::closed) {
        if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel));
        return;
    }
    switch (mode) {
    case CloseMode::all:
        closeNow();
        break;
    case CloseMode::output:
        if (!outputShut_) {
            if (flushed_.empty() && unflushed_.empty()) shutdownOutputNow();
            else outputShutdownPending_ = true;
        }
        break;
    case CloseMode::input:
        if (!inputShut_) {
            inputShut_ = true;
            error_code ignored;
            socket_.shutdown(asio::socket_base::shutdown_receive, ignored);
            pipeline_->fireUserEvent(ChannelInputClosed{});
            if (outputShut_) closeNow();
        }
        break;
    }
    if (promise) promise.succeed();
}

void SocketChannel::failWrites(std::deque<PendingWrite>& writes, const std::exception_ptr& error) {
    auto failed = std::move(writes);
    writes.clear();
    for (auto& write : failed) {
        if (write.promise) write.promise.fail(error);
    }
}

void SocketChannel::closeNow(std::exception_ptr error) {
    if (state_ == State::closed) return;
    bool wasActive = state_ == State::active;
    state_ = State::closed;
    error_code ignored;
    socket_.close(ignored);
    if (error && wasActive) pipeline_->fireErrorCaught(error);
    queuedBytes_ = 0;
    auto closedError = makeError(ChannelErrc::ioOnClosedChannel);
    failWrites(flushed_, closedError);
    failWrites(unflushed_, closedError);
    finishClose();
}

ServerSocketChannel::ServerSocketChannel(std::shared_ptr<EventLoop> loop, ChannelOptions options, ChannelOptions childOptions,
                                         ChildLoopPicker pickChildLoop)
    : Channel(loop, options), acceptor_(*loop->ioContext()), childOptions_(childOptions), pickChildLoop_(std::move(pickChildLoop)) {}

void ServerSocketChannel::bindAndListen(const asio::ip::tcp::endpoint& endpoint) {
    error_code error;
    acceptor_.open(endpoint.protocol(), error);
    if (!error && options_.reuseAddress) acceptor_.set_option(asio::socket_base::reuse_address(true), error);
    if (!error && options_.tcpNoDelay) acceptor_.set_option(asio::ip::tcp::no_delay(true), error);
    if (!error) acceptor_.bind(endpoint, error);
    if (!error) acceptor_.listen(options_.backlog, error);
    if (!error) acceptor_.non_blocking(true, error);
    if (error) {
        error_code ignored;
        acceptor_.close(ignored);
        throw NetError(std::error_code(error), "bind " + toSocketAddress(endpoint).description());
    }
    local_ = toSocketAddress(acceptor_.local_endpoint());
}

void ServerSocketChannel::activate() {
    active_ = true;
    loop_->channelOpened(shared_from_this());
    pipeline_->fireChannelActive();
    if (options_.autoRead) pipeline_->read();
}

void ServerSocketChannel::doWrite(Message, Promise<void> promise) {
    if (promise) promise.fail(makeError(ChannelErrc::unsupportedMessage, "a listening channel takes no writes"));
}

void ServerSocketChannel::doRead() {
    if (!active_ || readArmed_) return;
    readArmed_ = true;
    acceptor_.async_wait(asio::socket_base::wait_read,
                         [self = std::static_pointer_cast<ServerSocketChannel>(shared_from_this())](const error_code& error) {
                             self->onAcceptable(error);
                         });
}

void ServerSocketChannel::onAcceptable(const error_code& waitError) {
    readArmed_ = false;
    if (!active_ || waitError) return;
    bool acceptedAny = false;
    for (int i = 0; i < std::max(options_.maxMessagesPerRead, 1) && active_; ++i) {
        auto childLoop = pickChildLoop_();
        asio::ip::tcp::socket socket(*childLoop->ioContext());
        error_code error;
        acceptor_.accept(socket, error);
        if (error == asio::error::would_block || error == asio::error::try_again) break;
        if (error) {
            // Out of descriptors and the like: report and keep listening.
            pipeline_->fireErrorCaught(systemError(error));
            break;
        }
        acceptedAny = true;
        auto child = std::make_shared<SocketChannel>(childLoop, childOptions_, std::move(socket));
        pipeline_->fireChannelRead(ChildChannel(child));
        // A child that no handler passed on or kept is refused: closed at once.
        if (!child->isAdopted() && child.use_count() == 1) {
            childLoop->execute([child] { child->closeNow(); });
        }
    }
    if (acceptedAny) pipeline_->fireChannelReadComplete();
    if (active_ && options_.autoRead) pipeline_->read();
}

void ServerSocketChannel::doClose(CloseMode, Promise<void> promise) {
    if (closed_) {
        if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel));
        return;
    }
    closed_ = true;
    active_ = false;
    error_code ignored;
    acceptor_.close(ignored);
    finishClose();
    if (promise) promise.succeed();
}

}  // namespace wirepath
