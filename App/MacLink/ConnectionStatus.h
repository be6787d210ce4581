#pragma once
// How the tunnel's link to the paired Mac fares, as the tunnel answers a status request; and the
// request itself, of which at most one is in flight.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct ConnectionStatus {
    struct Idle {};
    struct Connecting {};
    struct Connected {};
    struct Error { std::string text; };
    std::variant<Idle, Connecting, Connected, Error> value;

    Idle* idle() { return std::get_if<Idle>(&value); }
    const Error* error() const { return std::get_if<Error>(&value); }
    bool isConnecting() const { return std::holds_alternative<Connecting>(value); }
    bool isConnected() const { return std::holds_alternative<Connected>(value); }
    bool isIdle() const { return std::holds_alternative<Idle>(value); }

    static ConnectionStatus decode(const foundation::Decoder& d);
    foundation::Value encode() const;
};

// What the status request needs of the tunnel.
class TunnelLink {
public:
    virtual ~TunnelLink() = default;
    // Installed, with the VPN connected.
    virtual bool isTunnelConnected() const = 0;
    // False when the message could not be sent; otherwise `reply` later gets the response data, if any.
    virtual bool sendProviderMessage(const foundation::Data& message,
                                     std::function<void(std::optional<foundation::Data>)> reply) = 0;
};

// The tunnel message asking for the link status: {"kind": {"connectionStatus": {}}} as a binary plist.
foundation::Data connectionStatusRequest();

// Nothing when the data is no property list or no ConnectionStatus.
std::optional<ConnectionStatus> decodeConnectionStatus(const foundation::Data& data);

// Sends status requests for a screen that polls. A request is sent only while the tunnel is connected
// and no other is waiting for its reply; a reply that has not come after `replyTimeout` no longer
// holds back the next request, and arrives to nobody.
class LinkStatusPoller {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds replyTimeout{5};

    LinkStatusPoller(TunnelLink& link, std::function<void(const ConnectionStatus&)> applying,
                     Clock now = std::chrono::steady_clock::now);

    void pollStatus();
    bool isWaiting() const { return waiting_.has_value(); }

private:
    TunnelLink& link_;
    std::function<void(const ConnectionStatus&)> applying_;
    Clock now_;
    std::uint64_t generation_ = 0;
    std::optional<std::chrono::steady_clock::time_point> waiting_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarn

template <> struct foundation::Coding<tarn::ConnectionStatus> {
    static Value encode(const tarn::ConnectionStatus& s) { return s.encode(); }
    static tarn::ConnectionStatus decode(const Decoder& d) { return tarn::ConnectionStatus::decode(d); }
};
