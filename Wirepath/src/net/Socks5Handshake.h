#pragma once
// The client side of a SOCKS5 CONNECT (RFC 1928) as a synchronous state machine: no authentication,
// a domain-name target, a reply with any address type. It does no I/O: `start` gives the greeting,
// `receive` takes the bytes read so far and appends what to send next.
//
//   client                              server
//   05 01 00                     ->                      greeting: version, 1 method, "no authentication"
//                                <-     05 00            method selection
//   05 01 00 03 len host port    ->                      CONNECT to a domain name
//                                <-     05 rep 00 atyp addr port
//                                                        reply; atyp 1: 4 bytes, 3: 1 + len, 4: 16 bytes

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace wirepath {

enum class Socks5Error {
    invalidTarget = 1,         // host empty or over 255 bytes, or port outside 0...65535
    unexpectedVersion,         // the server does not speak SOCKS version 5
    noAcceptableMethod,        // the server requires authentication (method 0xFF)
    unexpectedMethod,          // the server chose a method that was not offered
    generalFailure,            // reply 1 ...
    connectionNotAllowed,      // 2
    networkUnreachable,        // 3
    hostUnreachable,           // 4
    connectionRefused,         // 5
    ttlExpired,                // 6
    commandNotSupported,       // 7
    addressTypeNotSupported,   // ... 8
    unknownReply,              // any other reply code
    invalidAddressType,        // a reply address type other than 1, 3 or 4
    closedDuringHandshake,     // the connection ended before the reply
    handshakeTimeout,          // the server did not complete the handshake by the deadline
};

const std::error_category& socks5ErrorCategory() noexcept;
inline std::error_code make_error_code(Socks5Error e) noexcept { return {static_cast<int>(e), socks5ErrorCategory()}; }

class Socks5Handshake {
  public:
    enum class State { initial, awaitingMethodSelection, awaitingReply, established, failed };

    struct Step {
        std::size_t consumed = 0;  // bytes of the handshake; what follows belongs to the tunnel
        std::error_code error;
    };

    Socks5Handshake(std::string host, int port);

    // Appends the greeting to `out`.
    std::error_code start(std::vector<std::uint8_t>& out);
    // `bytes` are all received bytes not yet consumed; a message is consumed only once it is complete.
    Step receive(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);

    State state() const noexcept { return state_; }

  private:
    Step fail(Socks5Error error);
    Step readMethodSelection(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& out);
    Step readReply(std::span<const std::uint8_t> bytes);

    std::string host_;
    int port_;
    State state_ = State::initial;
};

}  // namespace wirepath

template <>
struct std::is_error_code_enum<wirepath::Socks5Error> : std::true_type {};
