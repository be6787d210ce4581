#pragma once
// A multicast-DNS responder on loopback for browse tests: it answers every question with the records it holds,
// by unicast to the asker. Tests point a browser's questions at `endpoint()`.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Network/DnsMessage.h"

namespace network {

class TestResponder {
public:
    explicit TestResponder(boost::asio::io_context& loop)
        : socket_(loop, boost::asio::ip::udp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)) {
        receive();
    }
    boost::asio::ip::udp::endpoint endpoint() const { return socket_.local_endpoint(); }
    std::vector<dns::Record> records;
    int questions = 0;

private:
    void receive() {
        socket_.async_receive_from(boost::asio::buffer(buffer_), sender_, [this](boost::system::error_code error, std::size_t) {
            if (error) return;
            ++questions;
            auto reply = std::make_shared<std::vector<std::uint8_t>>(dns::makeResponse(records));
            socket_.async_send_to(boost::asio::buffer(*reply), sender_, [reply](auto, auto) {});
            receive();
        });
    }
    boost::asio::ip::udp::socket socket_;
    boost::asio::ip::udp::endpoint sender_;
    std::array<std::uint8_t, 1500> buffer_{};
};

// The pointer record of a "_tarnwick._tcp" instance; a TTL of 0 says goodbye.
inline dns::Record ptr(const std::string& instance, std::uint32_t ttl = 120) {
    return {{"_tarnwick", "_tcp", "local"}, 12, ttl, {instance, "_tarnwick", "_tcp", "local"}, 0, {}};
}

// The records of one instance on this machine: its pointer, its service at `port` on host `host`.local,
// and that host's address 127.0.0.1.
inline std::vector<dns::Record> localService(const std::string& instance, const std::string& host, std::uint16_t port) {
    return {
        ptr(instance),
        {{instance, "_tarnwick", "_tcp", "local"}, 33, 120, {host, "local"}, port, {}},
        {{host, "local"}, 1, 120, {}, 0, "127.0.0.1"},
    };
}

}  // namespace network
