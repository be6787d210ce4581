#pragma once
// Poses as the server to intercepted TLS clients: holds the CA key and the CA certificate signed with it,
// and issues, for each intercepted connection, a leaf certificate for the requested host, signed by the CA
// and carrying the CA's own public key. One per proxy, made when the proxy is made and never changed, so
// the connections of both event loops may use it at once without a lock.
//
// Certificates are X.509 v3; validity counts from one reading of the clock:
//   CA:   subject = issuer = O/OU/CN "Tarnwick CA"; now-14d .. now+7300d;
//         basicConstraints (critical, cA), keyUsage (keyCertSign).
//   Leaf: O/OU "Tarnwick", CN the host; now-14d .. now+365d;
//         extKeyUsage (serverAuth), subjectAltName (the host as dNSName, and as iPAddress for an IP literal).
// Serial numbers are 20 random bytes; signatures are ecdsa-with-SHA256 or sha256WithRSAEncryption.

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string_view>

#include "CAPrivateKey.h"
#include "OpenSSLHandles.h"
#include "Platform/Foundation/Value.h"

namespace wirepath {

class TlsHandler;

// What a TLS server context needs to present a host's certificate: the chain, leaf first, and the key.
struct ServerIdentity {
    openssl::X509Ptr leaf;
    openssl::X509Ptr ca;
    openssl::EVPKeyPtr key;

    std::array<X509*, 2> chain() const { return {leaf.get(), ca.get()}; }
};

class SSLServerBuilder {
public:
    using PrivateKey = CAPrivateKey;

    // Signs the CA certificate; throws CertificateError::certificateNotBuilt when that fails, so a builder
    // always holds one.
    explicit SSLServerBuilder(PrivateKey privateKey);

    const PrivateKey& privateKey() const { return privateKey_; }
    X509* caCert() const { return caCert_.get(); }
    // The CA certificate in DER. Throws ProxyError::noCaCertData when it cannot be encoded.
    foundation::Data caCertificateData() const;

    // A new leaf for the host, with a new serial number on every call. The host text goes in unchanged, and
    // must be 1 to 253 printable ASCII characters without spaces (CertificateError::invalidHostName).
    openssl::X509Ptr makeLeafCertificate(std::string_view host) const;

    // A new leaf for the host with the chain and key to serve it: the leaf, then the CA certificate. This is
    // all an intercepted connection's TLS server context is made of.
    ServerIdentity makeServerIdentity(std::string_view host) const;

    // A TLS server handler that presents a new leaf for the host: what an intercepted client connection's
    // pipeline starts with. Throws as makeLeafCertificate does.
    std::shared_ptr<TlsHandler> makeServerHandler(std::string_view host) const;

    // The subject of every CA certificate and the issuer of every certificate.
    static const X509_NAME* caName();

private:
    openssl::X509Ptr makeCACertificate() const;

    PrivateKey privateKey_;
    // Fetched once: the implicit fetch behind EVP_sha256() looks the digest up again for every signature.
    openssl::EVPMDPtr sha256_;
    openssl::X509Ptr caCert_;
    // The public key every leaf carries, made once from the CA certificate. Leaves and their TLS contexts
    // only read it; the provider form OpenSSL makes of it to compare it with the private key is cached in
    // the key under the key's own lock, so it is made once instead of once per connection.
    openssl::EVPKeyPtr leafPublicKey_;
};

// A certificate's serial number from 20 random bytes: leading zero bytes dropped, read as an unsigned
// big-endian number.
openssl::ASN1IntegerPtr serialNumber(const std::array<std::uint8_t, 20>& randomBytes);

bool isCertificateHostName(std::string_view host);

}  // namespace wirepath
