#pragma once
// One framed TCP connection to a Mac receiver, on the app's main loop. It reports its state to one
// handler, delivers complete frames one receive at a time, and sends typed messages.
//
// TCP keep-alive is on (idle 5 s, interval 1 s, 3 probes), so a vanished Mac fails the connection.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/MacLink/DeviceProtocol.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Network/Endpoint.h"

namespace tarn {

class DeviceConnection : public std::enable_shared_from_this<DeviceConnection> {
public:
    enum class State { setup, preparing, ready, failed, cancelled };
    struct StateUpdate {
        State state = State::setup;
        std::string error;  // failed: a sentence for the user
    };
    // A completed receive: a frame, or the end of the peer's stream (no frame, no error), or an error.
    struct Received {
        std::optional<DeviceFrame> frame;
        std::optional<std::string> error;
    };

    static constexpr std::chrono::seconds connectTimeout{10};

    static std::shared_ptr<DeviceConnection> make(boost::asio::io_context& loop, network::Endpoint endpoint);
    // On the main loop's context.
    static std::shared_ptr<DeviceConnection> make(network::Endpoint endpoint);
    DeviceConnection(boost::asio::io_context& loop, network::Endpoint endpoint);

    std::function<void(const StateUpdate&)> stateUpdateHandler;

    void start();
    // Sends one frame; what becomes of it is not reported (a failed write fails the connection).
    void send(DeviceMessageType type, const foundation::Data& payload);
    // Asks for the next message; `completion` runs once, unless the connection is cancelled or fails first.
    void receiveMessage(std::function<void(Received)> completion);
    void cancel();

    const network::Endpoint& endpoint() const { return endpoint_; }

private:
    void setState(State state, std::string error = {});
    void fail(std::string error);
    void startRead();
    void deliver();
    void startWrite();

    boost::asio::io_context& loop_;
    network::Endpoint endpoint_;
    boost::asio::ip::tcp::resolver resolver_;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer connectTimer_;
    State state_ = State::setup;
    DeviceFrameDecoder decoder_;
    std::deque<DeviceFrame> frames_;
    bool peerClosed_ = false;
    bool reading_ = false;
    std::function<void(Received)> pendingReceive_;
    std::array<std::uint8_t, 16384> readBuffer_{};
    std::deque<std::vector<std::uint8_t>> writeQueue_;
    bool writing_ = false;
};

}  // namespace tarn
