#include "net/TlsError.h"

#include <openssl/err.h>

namespace wirepath {

namespace {

class TlsErrorCategory final : public std::error_category {
  public:
    const char* name() const noexcept override { return "tls"; }
    std::string message(int value) const override {
        switch (static_cast<TlsError>(value)) {
        case TlsError::handshakeFailed: return "TLS handshake failed";
        case TlsError::uncleanShutdown: return "TLS connection ended without close_notify";
        case TlsError::protocolFailure: return "TLS protocol failure";
        case TlsError::configurationFailed: return "TLS configuration failed";
        }
        return "unknown TLS error";
    }
};

}  // namespace

const std::error_category& tlsErrorCategory() noexcept {
    static const TlsErrorCategory category;
    return category;
}

std::string takeOpenSslErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

}  // namespace wirepath
