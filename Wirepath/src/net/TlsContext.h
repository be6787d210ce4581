#pragma once
// A shared, immutable OpenSSL context for one TLS role. Server contexts present a certificate chain and key;
// client contexts verify the peer against the machine's trust (the system trust store, OpenSSL's default paths,
// which honour SSL_CERT_FILE and SSL_CERT_DIR, and the app's folder of trusted certificates: TrustStore.h) unless
// verification is switched off. Both roles require TLS 1.2 or later and
// offer no ALPN, so peers fall back to HTTP/1.1. Contexts are built once and shared by many `TlsEngine`s.

#include <openssl/ssl.h>

#include <memory>
#include <span>

namespace wirepath {

struct TlsClientConfiguration {
    // Full verification: chain to a trusted root and the host name or IP address the engine is given.
    // Off: the connection is encrypted but the peer is not authenticated.
    bool verifiesCertificate = true;
    // Whether a TLS 1.2 server may renegotiate. Refused, its request is answered with a no_renegotiation alert,
    // which most servers treat as fatal.
    bool acceptsRenegotiation = false;
};

class TlsContext {
  public:
    enum class Role { client, server };

    // `chain` starts with the leaf; throws TlsFailure(configurationFailed) when OpenSSL refuses any part.
    // Made for one connection: it issues no session tickets and keeps no session cache.
    static std::shared_ptr<const TlsContext> server(std::span<X509* const> chain, EVP_PKEY* key);
    static std::shared_ptr<const TlsContext> client(const TlsClientConfiguration& configuration);

    Role role() const noexcept { return role_; }
    bool verifiesCertificate() const noexcept { return verifiesCertificate_; }
    SSL_CTX* native() const noexcept { return context_.get(); }

  private:
    struct ContextDeleter {
        void operator()(SSL_CTX* context) const noexcept { SSL_CTX_free(context); }
    };
    TlsContext(Role role, bool verifiesCertificate);

    Role role_;
    bool verifiesCertificate_;
    std::unique_ptr<SSL_CTX, ContextDeleter> context_;
};

}  // namespace wirepath
