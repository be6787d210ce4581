#pragma once
// A Mac receiver on loopback with its own P-256 key, for the pairing tests. Each test scripts what it answers
// through `onFrame`; `respondTo` answers a pairing request as a receiver does. A new connection replaces the
// one before it, as a device pairing again would.

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "App/MacLink/DeviceMessage.h"
#include "App/MacLink/DeviceProtocol.h"

namespace tarn::test {

using Bytes = std::vector<std::uint8_t>;

class TestReceiver {
public:
    explicit TestReceiver(boost::asio::io_context& loop)
        : acceptor_(loop, boost::asio::ip::tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0)), socket_(loop) {
        key_ = EVP_EC_gen("P-256");
        accept();
    }
    ~TestReceiver() { EVP_PKEY_free(key_); }

    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

    foundation::Data publicKey() const {
        foundation::Data raw(65);
        std::size_t length = 0;
        EVP_PKEY_get_octet_string_param(key_, OSSL_PKEY_PARAM_PUB_KEY, raw.data(), raw.size(), &length);
        raw.resize(length);
        return raw;
    }
    foundation::Data sign(const foundation::Data& message) const {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        std::size_t length = 0;
        EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_);
        EVP_DigestSign(context, nullptr, &length, message.data(), message.size());
        foundation::Data signature(length);
        EVP_DigestSign(context, signature.data(), &length, message.data(), message.size());
        signature.resize(length);
        EVP_MD_CTX_free(context);
        return signature;
    }

    void send(DeviceMessageType type, const foundation::Data& payload) { write(encodeFrame(type, payload)); }
    void write(Bytes bytes) {
        auto buffer = std::make_shared<Bytes>(std::move(bytes));
        boost::asio::async_write(socket_, boost::asio::buffer(*buffer), [buffer](auto, auto) {});
    }
    void close() {
        boost::system::error_code ignored;
        socket_.shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }
    // The answer to a pairing request: a response signed over the challenge.
    void respondTo(const DeviceFrame& request) {
        const auto challenge = decodePayload<DeviceMessage::PairingRequest>(request.payload)->challenge;
        send(DeviceMessageType::pairingResponse, propertyListPayload(DeviceMessage::PairingResponse{publicKey(), sign(challenge)}));
    }

    std::function<void(TestReceiver&, const DeviceFrame&)> onFrame;
    std::vector<DeviceFrame> received;

private:
    void accept() {
        acceptor_.async_accept([this](boost::system::error_code error, boost::asio::ip::tcp::socket socket) {
            if (error) return;
            socket_ = std::move(socket);
            decoder_ = DeviceFrameDecoder();
            startRead();
            accept();
        });
    }
    void startRead() {
        socket_.async_read_some(boost::asio::buffer(buffer_), [this](boost::system::error_code error, std::size_t n) {
            if (error) return;
            for (auto& frame : decoder_.feed(std::span(buffer_.data(), n)).frames) {
                received.push_back(frame);
                if (onFrame) onFrame(*this, frame);
            }
            if (socket_.is_open()) startRead();
        });
    }

    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::ip::tcp::socket socket_;
    EVP_PKEY* key_ = nullptr;
    DeviceFrameDecoder decoder_;
    std::array<std::uint8_t, 4096> buffer_{};
};

}  // namespace tarn::test
