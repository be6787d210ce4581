#pragma once
// Pairs this device with one Mac receiver: sends a random challenge, checks the Mac's P-256 signature
// over it, lets the owner ask the user for the code the Mac shows, sends the code with this device's
// name and identifier, and hands over the paired Receiver when the Mac confirms.
//
// The Mac proves it holds the private key of the public key it sends along; nothing proves that key
// belongs to the Mac the user meant. The code the user reads off the Mac's screen is what ties them.
//
// A response whose public key cannot be made, or whose signature does not verify over this connection's
// challenge, ends the pairing: `failing` is called with the reason and the connection is closed. Ignoring
// such a response and waiting on would leave the user with a spinner that never ends, and a peer that fails
// the check once has no reason to be trusted with a second try on the same connection; the user starts a new
// pairing instead.
//
// Runs on the app's main loop; callbacks are called there, from inside the connection's handlers.

#include <boost/asio/io_context.hpp>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "App/MacLink/DeviceConnection.h"
#include "App/MacLink/DeviceMessage.h"
#include "App/MacLink/PairingCrypto.h"
#include "App/Rules/Settings.h"

namespace tarn {

class PairingClient : public std::enable_shared_from_this<PairingClient> {
public:
    struct Unauthenticated {};
    struct PairingRequested { foundation::Data challenge; };
    struct PairingResponseReceived { foundation::Data publicKey; };
    struct PairingContinued { foundation::Data publicKey; };
    using AuthState = std::variant<Unauthenticated, PairingRequested, PairingResponseReceived, PairingContinued>;

    struct Connecting { std::shared_ptr<DeviceConnection> connection; };
    struct Connected { std::shared_ptr<DeviceConnection> connection; AuthState auth; };
    struct Idle {};
    using State = std::variant<Connecting, Connected, Idle>;

    // What the client needs of its surroundings: the device's identity and a source of random bytes.
    struct Environment {
        std::function<foundation::UUID()> deviceUUID;
        std::function<std::string()> deviceName = network::currentDeviceName;
        std::function<std::optional<foundation::Data>(std::size_t)> randomBytes = [](std::size_t n) {
            return tarn::randomBytes(n);
        };
    };

    // The device's identifier from the settings (made and stored on first use), the machine's name and
    // the system's random source.
    static Environment environment(Settings& settings);

    static std::shared_ptr<PairingClient> make(boost::asio::io_context& loop, network::Endpoint endpoint,
                                               Environment environment);
    // On the main loop's context: the callbacks run on the main thread.
    static std::shared_ptr<PairingClient> make(network::Endpoint endpoint, Environment environment);
    PairingClient(boost::asio::io_context& loop, network::Endpoint endpoint, Environment environment);

    std::function<void()> requestingCode;
    std::function<void(const Receiver&)> completing;
    std::function<void(const std::string&)> failing;

    void connect();
    void sendCode(const std::string& code);
    void cancel();

    const State& state() const { return state_; }
    const network::Endpoint& endpoint() const { return endpoint_; }

private:
    void onStateUpdate(const std::shared_ptr<DeviceConnection>& connection, const DeviceConnection::StateUpdate& update);
    void sendPairingRequest(const std::shared_ptr<DeviceConnection>& connection);
    void onReceive(const std::shared_ptr<DeviceConnection>& connection, DeviceConnection::Received received);
    void onMessage(Connected& connected, const DeviceFrame& frame);
    void fail(const std::string& text);

    boost::asio::io_context& loop_;
    network::Endpoint endpoint_;
    Environment environment_;
    State state_ = Idle{};
};

}  // namespace tarn
