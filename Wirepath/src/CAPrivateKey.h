#pragma once
// The certificate authority's private key: P-256 for every key the engine makes or imports, RSA of at least
// 2048 bits for a key the user placed in the key file. Immutable, and safe to sign with from several threads.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "OpenSSLHandles.h"
#include "Platform/Foundation/Value.h"

namespace wirepath {

class CAPrivateKey {
public:
    enum class Kind { p256, rsa };

    // Throws CertificateError::keyGenerationFailed.
    static CAPrivateKey generateP256();

    // The key-file text: the first P-256 key in a PKCS #8 or SEC 1 block, else the first RSA key of at least
    // 2048 bits in a PKCS #1 or PKCS #8 block. Encrypted blocks, other curves and kinds, short RSA keys and
    // text that is not UTF-8 give nothing.
    static std::optional<CAPrivateKey> fromPEM(std::string_view text);

    // A P-256 key in DER, PKCS #8 or SEC 1, with no bytes after it.
    static std::optional<CAPrivateKey> p256FromDER(std::span<const std::uint8_t> der);

    Kind kind() const { return kind_; }
    EVP_PKEY* key() const { return key_.get(); }

    // PKCS #8 for P-256, PKCS #1 for RSA. Throw CertificateError::keyNotEncoded.
    std::string pem() const;
    foundation::Data der() const;

private:
    CAPrivateKey(Kind kind, openssl::EVPKeyPtr key);

    Kind kind_;
    std::shared_ptr<EVP_PKEY> key_;
};

}  // namespace wirepath
