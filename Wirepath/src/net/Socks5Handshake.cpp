#include "net/Socks5Handshake.h"

namespace wirepath {

namespace {

constexpr std::uint8_t kVersion = 0x05;
constexpr std::uint8_t kNoAuthentication = 0x00;
constexpr std::uint8_t kNoAcceptableMethod = 0xFF;
constexpr std::uint8_t kConnect = 0x01;
constexpr std::uint8_t kIPv4 = 0x01;
constexpr std::uint8_t kDomainName = 0x03;
constexpr std::uint8_t kIPv6 = 0x04;

class Socks5ErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "socks5"; }
    std::string message(int value) const override {
        switch (static_cast<Socks5Error>(value)) {
        case Socks5Error::invalidTarget: return "SOCKS5 target cannot be sent";
        case Socks5Error::unexpectedVersion: return "SOCKS5 server replied with another version";
        case Socks5Error::noAcceptableMethod: return "SOCKS5 server accepts no offered authentication method";
        case Socks5Error::unexpectedMethod: return "SOCKS5 server chose a method that was not offered";
        case Socks5Error::generalFailure: return "SOCKS5 general server failure";
        case Socks5Error::connectionNotAllowed: return "SOCKS5 connection not allowed by ruleset";
        case Socks5Error::networkUnreachable: return "SOCKS5 network unreachable";
        case Socks5Error::hostUnreachable: return "SOCKS5 host unreachable";
        case Socks5Error::connectionRefused: return "SOCKS5 connection refused";
        case Socks5Error::ttlExpired: return "SOCKS5 TTL expired";
        case Socks5Error::commandNotSupported: return "SOCKS5 command not supported";
        case Socks5Error::addressTypeNotSupported: return "SOCKS5 address type not supported";
        case Socks5Error::unknownReply: return "SOCKS5 server sent an unknown reply code";
        case Socks5Error::invalidAddressType: return "SOCKS5 reply has an invalid address type";
        case Socks5Error::closedDuringHandshake: return "connection closed during the SOCKS5 handshake";
        case Socks5Error::handshakeTimeout: return "SOCKS5 handshake timed out";
        }
        return "unknown SOCKS5 error";
    }
};

// Reply codes 1 to 8, in order.
constexpr Socks5Error kReplyErrors[] = {
    Socks5Error::generalFailure,     Socks5Error::connectionNotAllowed, Socks5Error::networkUnreachable,
    Socks5Error::hostUnreachable,    Socks5Error::connectionRefused,    Socks5Error::ttlExpired,
    Socks5Error::commandNotSupported, Socks5Error::addressTypeNotSupported,
};

}  // namespace

const std::error_category& socks5ErrorCategory() noexcept {
    static const Socks5ErrorCategory category;
    return category;
}

Socks5Handshake::Socks5Handshake(std::string host, int port) : host_(std::move(host)), port_(port) {}

std::error_code Socks5Handshake::start(std::vector<std::uint8_t>& out) {
    if (state_ != State::initial) return {};
    if (host_.empty() || host_.size() > 255 || port_ < 0 || port_ > 0xFFFF) {
        return fail(Socks5Error::invalidTarget).error;
    }
    out.insert(out.end(), {kVersion, 1, kNoAuthentication});
    state_ = State::awaitingMethodSelection;
    return {};
}

Socks5Handshake::Step Socks5Handshake::receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out) {
    switch (state_) {
    case State::awaitingMethodSelection: {
        Step step = readMethodSelection(bytes, out);
        if (step.error || step.consumed == 0) return step;
        Step reply = readReply(bytes.subspan(step.consumed));
        return {step.consumed + reply.consumed, reply.error};
    }
    case State::awaitingReply: return readReply(bytes);
    case State::initial:
    case State::established:
    case State::failed: return {};
    }
    return {};
}

Socks5Handshake::Step Socks5Handshake::readMethodSelection(std::span<const std::uint8_t> bytes,
                                                           std::vector<std::uint8_t>& out) {
    if (bytes.size() < 2) return {};
    if (bytes[0] != kVersion) return fail(Socks5Error::unexpectedVersion);
    if (bytes[1] == kNoAcceptableMethod) return fail(Socks5Error::noAcceptableMethod);
    if (bytes[1] != kNoAuthentication) return fail(Socks5Error::unexpectedMethod);
    out.insert(out.end(), {kVersion, kConnect, 0x00, kDomainName, static_cast<std::uint8_t>(host_.size())});
    out.insert(out.end(), host_.begin(), host_.end());
    out.insert(out.end(), {static_cast<std::uint8_t>(port_ >> 8), static_cast<std::uint8_t>(port_ & 0xFF)});
    state_ = State::awaitingReply;
    return {2, {}};
}

Socks5Handshake::Step Socks5Handshake::readReply(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {};
    if (bytes[0] != kVersion) return fail(Socks5Error::unexpectedVersion);
    if (bytes.size() < 2) return {};
    std::uint8_t reply = bytes[1];
    if (reply != 0) {
        return fail(reply <= std::size(kReplyErrors) ? kReplyErrors[reply - 1] : Socks5Error::unknownReply);
    }
    if (bytes.size() < 5) return {};
    std::size_t addressLength = 0;
    switch (bytes[3]) {
    case kIPv4: addressLength = 4; break;
    case kIPv6: addressLength = 16; break;
    case kDomainName: addressLength = 1 + std::size_t{bytes[4]}; break;
    default: return fail(Socks5Error::invalidAddressType);
    }
    std::size_t length = 4 + addressLength + 2;
    if (bytes.size() < length) return {};
    state_ = State::established;
    return {length, {}};
}

Socks5Handshake::Step Socks5Handshake::fail(Socks5Error error) {
    state_ = State::failed;
    return {0, error};
}

}  // namespace wirepath
