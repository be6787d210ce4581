// A Mac receiver for the browser tests, driven from outside the app. It listens on a loopback port, answers
// multicast-DNS questions for "_tarnwick._tcp" sent to the group 224.0.0.251:5353 (the route for the group must
// lead to the loopback interface), and pairs as a receiver does: a signed response to the challenge, then
// "pairingComplete" for the right code and "pairingFailed" for any other.
//
//   test-receiver [--name NAME] [--code CODE]
//
// Standard output, one line each: "code CODE" and "ready PORT" once it listens, then "event asked" for the first
// question, "event request" for a pairing request, "event code CODE DEVICE-UUID DEVICE-NAME" for each code
// received, followed by "event paired" or "event refused". SIGINT or SIGTERM ends it.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/signal_set.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "App/MacLink/TestReceiver.h"
#include "Platform/Network/TestResponder.h"

namespace {

using boost::asio::ip::udp;

// Answers every question that reaches the group on loopback with the records of one service, by unicast to the
// asker (the app asks from a port of its own, so it reads answers there).
class GroupResponder {
public:
    GroupResponder(boost::asio::io_context& loop, std::vector<network::dns::Record> records)
        : socket_(loop), records_(std::move(records)) {
        const auto group = boost::asio::ip::make_address_v4("224.0.0.251");
        socket_.open(udp::v4());
        socket_.set_option(udp::socket::reuse_address(true));
        socket_.bind(udp::endpoint(group, 5353));
        socket_.set_option(boost::asio::ip::multicast::join_group(group, boost::asio::ip::make_address_v4("127.0.0.1")));
        receive();
    }

private:
    void receive() {
        socket_.async_receive_from(boost::asio::buffer(buffer_), sender_, [this](boost::system::error_code error, std::size_t size) {
            if (error) return;
            // Questions only (the header's QR bit clear); answers that others send to the group are not ours to answer.
            if (size >= 12 && (buffer_[2] & 0x80) == 0) {
                if (!asked_) {
                    asked_ = true;
                    std::cout << "event asked" << std::endl;
                }
                auto reply = std::make_shared<std::vector<std::uint8_t>>(network::dns::makeResponse(records_));
                socket_.async_send_to(boost::asio::buffer(*reply), sender_, [reply](auto, auto) {});
            }
            receive();
        });
    }

    udp::socket socket_;
    std::vector<network::dns::Record> records_;
    udp::endpoint sender_;
    std::array<std::uint8_t, 1500> buffer_{};
    bool asked_ = false;
};

int usage(const std::string& problem) {
    std::cerr << "test-receiver: " << problem << "\nusage: test-receiver [--name NAME] [--code CODE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name = "Studio";
    std::string code = std::to_string(std::random_device{}() % 900000 + 100000);
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--name" || argument == "--code") && i + 1 < argc) {
            (argument == "--name" ? name : code) = argv[++i];
        } else {
            return usage("unknown argument " + argument);
        }
    }
    if (name.empty() || code.empty()) return usage("the name and the code must not be empty");

    boost::asio::io_context loop;
    tarn::test::TestReceiver mac(loop);
    mac.onFrame = [&code](tarn::test::TestReceiver& receiver, const tarn::DeviceFrame& frame) {
        using tarn::DeviceMessageType;
        if (frame.type == DeviceMessageType::pairingRequest) {
            std::cout << "event request" << std::endl;
            receiver.respondTo(frame);
        } else if (frame.type == DeviceMessageType::pairingContinue) {
            const auto message = tarn::decodePayload<tarn::DeviceMessage::PairingContinue>(frame.payload);
            if (!message) return receiver.close();
            std::cout << "event code " << message->code << ' ' << message->deviceUUID.uuidString() << ' '
                      << message->deviceName << std::endl;
            if (message->code == code) {
                receiver.send(DeviceMessageType::pairingComplete, {});
                std::cout << "event paired" << std::endl;
            } else {
                receiver.send(DeviceMessageType::pairingFailed,
                              tarn::propertyListPayload(tarn::DeviceMessage::PairingFailed{"Incorrect pairing code."}));
                std::cout << "event refused" << std::endl;
            }
        }
    };

    std::unique_ptr<GroupResponder> responder;
    try {
        responder = std::make_unique<GroupResponder>(loop, network::localService(name, "receiver", mac.port()));
    } catch (const boost::system::system_error& error) {
        std::cerr << "test-receiver: cannot answer on 224.0.0.251:5353 over loopback: " << error.what() << "\n";
        return 1;
    }

    boost::asio::signal_set signals(loop, SIGINT, SIGTERM);
    signals.async_wait([&loop](auto, int) { loop.stop(); });
    std::cout << "code " << code << "\nready " << mac.port() << std::endl;
    loop.run();
    return 0;
}
