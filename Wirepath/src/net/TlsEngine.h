#pragma once
// One TLS connection as a synchronous state machine over memory BIOs, for either role. It does no I/O:
// the owner feeds it the bytes read from the transport, pulls plaintext out, pushes plaintext in and sends
// whatever ciphertext it has produced after every call.
//
//   startHandshake()        client: queues the ClientHello
//   receiveCiphertext(..)   transport bytes in; advances the handshake
//   readPlaintext(..)       decrypted application bytes out (also processes post-handshake messages)
//   writePlaintext(..)      application bytes in; held until the handshake completes, then encrypted in order
//   close()                 close_notify after what was written
//   endOfInput()            the transport ended: tells a clean end from an unclean one
//   readCiphertext(..)      bytes to send to the peer (check pendingCiphertext() after every call above)
//
// An error ends the connection: every later call returns the same error and produces nothing more.

#include "net/TlsContext.h"
#include "net/TlsError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace wirepath {

class TlsEngine {
  public:
    enum class State { handshaking, established, closed, failed };

    struct Read {
        std::size_t size = 0;
        std::error_code error;
    };

    static TlsEngine server(std::shared_ptr<const TlsContext> context);
    // `serverName` is sent as SNI and, when the context verifies, is the identity the certificate must carry.
    // An IP literal is checked against the certificate's IP addresses and not sent as SNI. Empty: no SNI and
    // only the chain is verified.
    static TlsEngine client(std::shared_ptr<const TlsContext> context, const std::string& serverName);

    TlsEngine(TlsEngine&&) noexcept = default;
    TlsEngine& operator=(TlsEngine&&) noexcept = default;
    ~TlsEngine() = default;

    std::error_code startHandshake();
    std::error_code receiveCiphertext(std::span<const std::uint8_t> bytes);
    Read readPlaintext(std::span<std::uint8_t> into);
    std::error_code writePlaintext(std::span<const std::uint8_t> bytes);
    void close();
    std::error_code endOfInput();

    std::size_t pendingCiphertext() const;
    std::size_t readCiphertext(std::span<std::uint8_t> into);

    // True exactly once, after the call that completed the handshake.
    bool takeHandshakeCompleted();
    bool peerClosed() const noexcept { return peerClosed_; }
    State state() const noexcept { return state_; }
    std::error_code error() const noexcept { return error_; }
    // OpenSSL's reason for the error, e.g. "certificate verify failed (hostname mismatch)".
    const std::string& errorDetail() const noexcept { return errorDetail_; }
    // What a failed handshake came to, and for a certificate that did not verify, why.
    TlsHandshakeFault handshakeFault() const noexcept { return handshakeFault_; }
    const std::string& verificationFailure() const noexcept { return verificationFailure_; }

  private:
    struct SslDeleter {
        void operator()(SSL* ssl) const noexcept { SSL_free(ssl); }
    };

    explicit TlsEngine(std::shared_ptr<const TlsContext> context);
    std::error_code advanceHandshake();
    std::error_code flushPendingPlaintext();
    std::error_code fail(TlsError error, std::string detail, TlsHandshakeFault fault = TlsHandshakeFault::other,
                         std::string verification = {});

    std::shared_ptr<const TlsContext> context_;
    std::unique_ptr<SSL, SslDeleter> ssl_;
    BIO* ciphertextIn_ = nullptr;   // owned by ssl_
    BIO* ciphertextOut_ = nullptr;  // owned by ssl_
    State state_ = State::handshaking;
    bool handshakeCompleted_ = false;
    bool peerClosed_ = false;
    std::vector<std::uint8_t> pendingPlaintext_;
    std::size_t pendingOffset_ = 0;
    std::error_code error_;
    std::string errorDetail_;
    TlsHandshakeFault handshakeFault_ = TlsHandshakeFault::other;
    std::string verificationFailure_;
};

}  // namespace wirepath
