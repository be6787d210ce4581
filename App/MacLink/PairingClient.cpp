#include "App/MacLink/PairingClient.h"

#include "Platform/Dispatch/Dispatch.h"

#include <iostream>

namespace tarn {

namespace {
constexpr std::size_t kChallengeSize = 32;
template <class... F> struct overloaded : F... { using F::operator()...; };
template <class... F> overloaded(F...) -> overloaded<F...>;  // Clang 14 deduces no aggregate's arguments
}  // namespace

PairingClient::Environment PairingClient::environment(Settings& settings) {
    return Environment{.deviceUUID = [&settings] { return settings.deviceUUID(); }};
}

std::shared_ptr<PairingClient> PairingClient::make(boost::asio::io_context& loop, network::Endpoint endpoint,
                                                   Environment environment) {
    return std::make_shared<PairingClient>(loop, std::move(endpoint), std::move(environment));
}

std::shared_ptr<PairingClient> PairingClient::make(network::Endpoint endpoint, Environment environment) {
    return make(dispatch::mainContext(), std::move(endpoint), std::move(environment));
}

PairingClient::PairingClient(boost::asio::io_context& loop, network::Endpoint endpoint, Environment environment)
    : loop_(loop), endpoint_(std::move(endpoint)), environment_(std::move(environment)) {}

void PairingClient::connect() {
    if (!std::holds_alternative<Idle>(state_)) return;
    auto connection = DeviceConnection::make(loop_, endpoint_);
    // The handlers hold the client: it lives as long as its connection keeps them.
    connection->stateUpdateHandler = [self = shared_from_this(), connection = std::weak_ptr(connection)](
                                         const DeviceConnection::StateUpdate& update) {
        if (auto c = connection.lock()) self->onStateUpdate(c, update);
    };
    state_ = Connecting{connection};
    connection->receiveMessage([self = shared_from_this(), connection](DeviceConnection::Received received) {
        self->onReceive(connection, std::move(received));
    });
    connection->start();
}

void PairingClient::cancel() {
    std::visit(overloaded{
                   [](const Connecting& c) { c.connection->cancel(); },
                   [](const Connected& c) { c.connection->cancel(); },
                   [](const Idle&) {},
               },
               state_);
    state_ = Idle{};
}

void PairingClient::fail(const std::string& text) {
    if (auto handler = failing) handler(text);
    cancel();
}

void PairingClient::onStateUpdate(const std::shared_ptr<DeviceConnection>& connection,
                                  const DeviceConnection::StateUpdate& update) {
    if (std::holds_alternative<Idle>(state_)) return;
    auto self = shared_from_this();
    switch (update.state) {
        case DeviceConnection::State::ready:
            if (std::holds_alternative<Connecting>(state_)) {
                state_ = Connected{connection, Unauthenticated{}};
                sendPairingRequest(connection);
            }
            break;
        // The connection is over: the client lets go of it (which frees both once its work is done) and may
        // connect again.
        case DeviceConnection::State::failed:
            state_ = Idle{};
            if (auto handler = failing) handler(update.error);
            break;
        case DeviceConnection::State::cancelled:
            state_ = Idle{};
            if (auto handler = failing) handler("Connection closed");
            break;
        case DeviceConnection::State::setup:
        case DeviceConnection::State::preparing: break;
    }
}

void PairingClient::sendPairingRequest(const std::shared_ptr<DeviceConnection>& connection) {
    auto challenge = environment_.randomBytes(kChallengeSize);
    if (!challenge || challenge->size() != kChallengeSize) {
        // Without a challenge the pairing cannot go on; say so rather than wait.
        fail("Failed to generate random bytes.");
        return;
    }
    connection->send(DeviceMessageType::pairingRequest, propertyListPayload(DeviceMessage::PairingRequest{*challenge}));
    state_ = Connected{connection, PairingRequested{std::move(*challenge)}};
}

void PairingClient::sendCode(const std::string& code) {
    auto* connected = std::get_if<Connected>(&state_);
    if (!connected) return;
    auto* awaiting = std::get_if<PairingResponseReceived>(&connected->auth);
    if (!awaiting) return;
    const DeviceMessage::PairingContinue message{environment_.deviceName(), environment_.deviceUUID(), code};
    connected->connection->send(DeviceMessageType::pairingContinue, propertyListPayload(message));
    connected->auth = PairingContinued{std::move(awaiting->publicKey)};
}

void PairingClient::onReceive(const std::shared_ptr<DeviceConnection>& connection, DeviceConnection::Received received) {
    auto* connected = std::get_if<Connected>(&state_);
    if (!connected && !std::holds_alternative<Connecting>(state_)) return;
    auto self = shared_from_this();
    if (received.error) {
        if (auto handler = failing) handler(*received.error);
        return;
    }
    if (!received.frame) {
        // The Mac closed its side: nothing more can arrive.
        fail("Connection closed");
        return;
    }
    if (connected) onMessage(*connected, *received.frame);
    connection->receiveMessage([self, connection](DeviceConnection::Received next) {
        self->onReceive(connection, std::move(next));
    });
}

void PairingClient::onMessage(Connected& connected, const DeviceFrame& frame) {
    const auto type = frame.type;
    if (auto* requested = std::get_if<PairingRequested>(&connected.auth)) {
        if (type == DeviceMessageType::pairingResponse) {
            const auto response = decodePayload<DeviceMessage::PairingResponse>(frame.payload);
            if (!response) return;  // unreadable: ignored, the pairing goes on waiting
            const auto key = publicKey(response->publicKey);
            if (!key) {
                std::cout << "Failed to create public key from data" << std::endl;
                fail("The Mac sent a public key that is not valid.");
                return;
            }
            if (!verifySignature(response->signature, requested->challenge, *key)) {
                fail("The Mac's signature could not be verified.");
                return;
            }
            if (auto handler = requestingCode) handler();
            if (auto* still = std::get_if<Connected>(&state_)) still->auth = PairingResponseReceived{response->publicKey};
            return;
        }
    }
    const bool exchanging = std::holds_alternative<PairingRequested>(connected.auth) ||
                            std::holds_alternative<PairingContinued>(connected.auth);
    if (exchanging && type == DeviceMessageType::pairingFailed) {
        const auto failed = decodePayload<DeviceMessage::PairingFailed>(frame.payload);
        if (failed) fail(failed->reason);
        return;
    }
    if (auto* continued = std::get_if<PairingContinued>(&connected.auth);
        continued && type == DeviceMessageType::pairingComplete) {
        const Receiver receiver{network::serviceName(endpoint_).value_or("Mac"), continued->publicKey};
        if (auto handler = completing) handler(receiver);
        cancel();
        return;
    }
    cancel();
}

}  // namespace tarn
