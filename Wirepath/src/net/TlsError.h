#pragma once
// Errors of the TLS layer. A failed handshake and an unclean shutdown are distinct values, so handlers can
// tell "the peer refused or could not complete TLS" from "the peer vanished without close_notify".

#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace wirepath {

enum class TlsError {
    handshakeFailed = 1,   // the handshake did not complete: alert, bad certificate, protocol mismatch, EOF
    uncleanShutdown,       // the transport ended after the handshake without the peer's close_notify
    protocolFailure,       // a record-layer failure after the handshake (bad MAC, unexpected message, alert)
    configurationFailed,   // a context or connection could not be set up (key, certificate, options)
};

const std::error_category& tlsErrorCategory() noexcept;

inline std::error_code make_error_code(TlsError e) noexcept { return {static_cast<int>(e), tlsErrorCategory()}; }

// What a failed handshake came to, as the TLS layer knows it where it fails.
enum class TlsHandshakeFault {
    other,                   // anything else: the detail (OpenSSL's words) says what
    certificateNotVerified,  // the peer's certificate, or the name it must carry, did not verify
    closedDuringHandshake,   // the transport ended inside the handshake
};

// The exception form that futures and errorCaught carry; `what()` holds OpenSSL's reason when there is one.
class TlsFailure : public std::system_error {
  public:
    TlsFailure(TlsError error, const std::string& detail, TlsHandshakeFault fault = TlsHandshakeFault::other,
               std::string verification = {})
        : std::system_error(make_error_code(error), detail),
          detail_(detail),
          fault_(fault),
          verification_(std::move(verification)) {}
    TlsError error() const noexcept { return static_cast<TlsError>(code().value()); }
    // The TLS layer's words, without the code's message that `what()` adds.
    const std::string& detail() const noexcept { return detail_; }
    TlsHandshakeFault fault() const noexcept { return fault_; }
    // certificateNotVerified: why, alone ("unable to get local issuer certificate").
    const std::string& verification() const noexcept { return verification_; }

  private:
    std::string detail_;
    TlsHandshakeFault fault_;
    std::string verification_;
};

// Drains OpenSSL's thread-local error queue into one line ("" when it is empty).
std::string takeOpenSslErrors();

}  // namespace wirepath

template <>
struct std::is_error_code_enum<wirepath::TlsError> : std::true_type {};
