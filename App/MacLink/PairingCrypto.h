#pragma once
// The pairing's cryptography: the challenge's random bytes, the Mac's P-256 public key from its raw
// uncompressed form (0x04 || X || Y, 65 bytes), and ECDSA-SHA256 verification of DER signatures.

#include <memory>
#include <optional>

#include "Platform/Foundation/Value.h"

typedef struct evp_pkey_st EVP_PKEY;

namespace tarn {

struct PublicKeyDeleter {
    void operator()(EVP_PKEY* key) const;
};
using PublicKey = std::unique_ptr<EVP_PKEY, PublicKeyDeleter>;

// `count` bytes from the system's secure random source; nothing (and a line on standard output) when
// it fails.
std::optional<foundation::Data> randomBytes(std::size_t count);

// A P-256 public key, only when the bytes are an uncompressed point that lies on the curve.
std::optional<PublicKey> publicKey(const foundation::Data& raw);

// True only for a valid ECDSA-SHA256 signature (X9.62 DER) of `message` by `key`.
bool verifySignature(const foundation::Data& signature, const foundation::Data& message, const PublicKey& key);

}  // namespace tarn
