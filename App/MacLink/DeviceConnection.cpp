#include "App/MacLink/DeviceConnection.h"

#include "Platform/Dispatch/Dispatch.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <iostream>

namespace tarn {

namespace {
std::string sentence(const boost::system::error_code& error) {
    if (error == boost::asio::error::connection_refused) return "Connection refused";
    if (error == boost::asio::error::timed_out) return "Connection timed out.";
    std::string text = error.message();
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

void enableKeepAlive(boost::asio::ip::tcp::socket& socket) {
    const int on = 1, idle = 5, interval = 1, count = 3;
    const int fd = socket.native_handle();
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}
}  // namespace

std::shared_ptr<DeviceConnection> DeviceConnection::make(boost::asio::io_context& loop, network::Endpoint endpoint) {
    return std::make_shared<DeviceConnection>(loop, std::move(endpoint));
}

std::shared_ptr<DeviceConnection> DeviceConnection::make(network::Endpoint endpoint) {
    return make(dispatch::mainContext(), std::move(endpoint));
}

DeviceConnection::DeviceConnection(boost::asio::io_context& loop, network::Endpoint endpoint)
    : loop_(loop), endpoint_(std::move(endpoint)), resolver_(loop), socket_(loop), connectTimer_(loop) {}

void DeviceConnection::setState(State state, std::string error) {
    state_ = state;
    if (auto handler = stateUpdateHandler) handler(StateUpdate{state, std::move(error)});
}

void DeviceConnection::fail(std::string error) {
    if (state_ == State::failed || state_ == State::cancelled) return;
    boost::system::error_code ignored;
    resolver_.cancel();
    connectTimer_.cancel();
    socket_.close(ignored);
    pendingReceive_ = nullptr;
    setState(State::failed, std::move(error));
}

void DeviceConnection::start() {
    if (state_ != State::setup) return;
    setState(State::preparing);
    const auto address = network::connectAddress(endpoint_);
    if (!address) {
        // Deferred like every other outcome, so the caller's start() returns first.
        boost::asio::post(loop_, [self = shared_from_this()] { self->fail("The Mac's address could not be resolved."); });
        return;
    }
    connectTimer_.expires_after(connectTimeout);
    connectTimer_.async_wait([weak = weak_from_this()](boost::system::error_code error) {
        if (auto self = weak.lock(); self && !error && self->state_ == State::preparing)
            self->fail("Connection timed out.");
    });
    resolver_.async_resolve(
        address->host, std::to_string(address->port),
        [self = shared_from_this()](boost::system::error_code error, boost::asio::ip::tcp::resolver::results_type results) {
            if (self->state_ != State::preparing) return;
            if (error) return self->fail(sentence(error));
            boost::asio::async_connect(self->socket_, results,
                                       [self](boost::system::error_code connectError, const auto&) {
                                           if (self->state_ != State::preparing) return;
                                           if (connectError) return self->fail(sentence(connectError));
                                           self->connectTimer_.cancel();
                                           enableKeepAlive(self->socket_);
                                           self->setState(State::ready);
                                           self->startRead();
                                           self->startWrite();
                                       });
        });
}

void DeviceConnection::cancel() {
    if (state_ == State::cancelled || state_ == State::failed) return;
    boost::system::error_code ignored;
    resolver_.cancel();
    connectTimer_.cancel();
    socket_.close(ignored);
    pendingReceive_ = nullptr;
    writeQueue_.clear();
    // Reported later, as the platform's connections do.
    state_ = State::cancelled;
    boost::asio::post(loop_, [self = shared_from_this()] {
        if (auto handler = self->stateUpdateHandler) handler(StateUpdate{State::cancelled, {}});
    });
}

void DeviceConnection::send(DeviceMessageType type, const foundation::Data& payload) {
    if (state_ == State::cancelled || state_ == State::failed) return;
    writeQueue_.push_back(encodeFrame(type, payload));
    startWrite();
}

void DeviceConnection::startWrite() {
    if (writing_ || writeQueue_.empty() || state_ != State::ready) return;
    writing_ = true;
    boost::asio::async_write(socket_, boost::asio::buffer(writeQueue_.front()),
                             [self = shared_from_this()](boost::system::error_code error, std::size_t) {
                                 self->writing_ = false;
                                 if (self->state_ != State::ready) return;
                                 if (error) {
                                     std::cout << "Hit error writing " << error.message() << std::endl;
                                     return self->fail(sentence(error));
                                 }
                                 self->writeQueue_.pop_front();
                                 self->startWrite();
                             });
}

void DeviceConnection::receiveMessage(std::function<void(Received)> completion) {
    if (state_ == State::cancelled || state_ == State::failed) return;
    pendingReceive_ = std::move(completion);
    // Completions never run inside the call that asked for them.
    boost::asio::post(loop_, [self = shared_from_this()] { self->deliver(); });
}

void DeviceConnection::deliver() {
    if (!pendingReceive_) return;
    if (!frames_.empty()) {
        auto completion = std::exchange(pendingReceive_, nullptr);
        DeviceFrame frame = std::move(frames_.front());
        frames_.pop_front();
        if (!reading_ && !peerClosed_ && state_ == State::ready) startRead();
        completion(Received{std::move(frame), std::nullopt});
    } else if (peerClosed_) {
        auto completion = std::exchange(pendingReceive_, nullptr);
        completion(Received{});
    }
}

void DeviceConnection::startRead() {
    reading_ = true;
    socket_.async_read_some(boost::asio::buffer(readBuffer_), [self = shared_from_this()](
                                                                  boost::system::error_code error, std::size_t size) {
        self->reading_ = false;
        if (self->state_ != State::ready) return;
        if (error == boost::asio::error::eof) {
            self->peerClosed_ = true;
            self->deliver();
            return;
        }
        if (error) return self->fail(sentence(error));
        auto result = self->decoder_.feed(std::span(self->readBuffer_.data(), size));
        for (auto& frame : result.frames) self->frames_.push_back(std::move(frame));
        if (result.tooLarge) return self->fail("The Mac sent a message that is too large.");
        self->deliver();
        // Frames wait in the queue until asked for; a peer that floods us is stopped by the cap below.
        if (self->frames_.size() < 64) self->startRead();
    });
}

}  // namespace tarn
