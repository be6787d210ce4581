#include "net/TlsContext.h"

#include "net/TlsError.h"

#include "Platform/Foundation/TrustStore.h"

#include <string>

namespace wirepath {

namespace {

[[noreturn]] void failConfiguration(const std::string& what) {
    std::string detail = takeOpenSslErrors();
    throw TlsFailure(TlsError::configurationFailed, detail.empty() ? what : what + ": " + detail);
}

}  // namespace

TlsContext::TlsContext(Role role, bool verifiesCertificate)
    : role_(role),
      verifiesCertificate_(verifiesCertificate),
      context_(SSL_CTX_new(role == Role::server ? TLS_server_method() : TLS_client_method())) {
    if (!context_) failConfiguration("cannot create a TLS context");
    SSL_CTX* context = context_.get();
    if (SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1) failConfiguration("cannot require TLS 1.2");
    // Memory BIOs accept every byte, so partial writes only happen when a record cannot be sent yet
    // (a TLS 1.2 renegotiation in progress); the engine then retries with the same bytes from a moved buffer.
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

std::shared_ptr<const TlsContext> TlsContext::server(std::span<X509* const> chain, EVP_PKEY* key) {
    if (chain.empty() || key == nullptr) throw TlsFailure(TlsError::configurationFailed, "no certificate or key");
    std::shared_ptr<TlsContext> result(new TlsContext(Role::server, false));
    SSL_CTX* context = result->native();
    if (SSL_CTX_use_certificate(context, chain.front()) != 1) failConfiguration("cannot use the certificate");
    for (X509* certificate : chain.subspan(1)) {
        // add1 takes its own reference, so the caller keeps ownership of what it passed.
        if (SSL_CTX_add1_chain_cert(context, certificate) != 1) failConfiguration("cannot add a chain certificate");
    }
    if (SSL_CTX_use_PrivateKey(context, key) != 1) failConfiguration("cannot use the private key");
    if (SSL_CTX_check_private_key(context) != 1) failConfiguration("the key does not match the certificate");
    // A server context serves one intercepted connection: a ticket or cached session it issued could never
    // be resumed by a later connection, whose context has other keys, so issuing them is work for nothing.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(context, SSL_OP_NO_TICKET);
    if (SSL_CTX_set_num_tickets(context, 0) != 1) failConfiguration("cannot switch session tickets off");
    return result;
}

std::shared_ptr<const TlsContext> TlsContext::client(const TlsClientConfiguration& configuration) {
    std::shared_ptr<TlsContext> result(new TlsContext(Role::client, configuration.verifiesCertificate));
    SSL_CTX* context = result->native();
    if (configuration.verifiesCertificate) {
        // The machine's trust: the system's store and the app's folder of trusted certificates, read as the
        // context is made (when the proxy starts, or its verification setting changes).
        foundation::addDefaultTrust(SSL_CTX_get_cert_store(context));
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    } else {
        SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    }
    if (!configuration.acceptsRenegotiation) SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION);
    return result;
}

}  // namespace wirepath
