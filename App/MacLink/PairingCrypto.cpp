#include "App/MacLink/PairingCrypto.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <iostream>

namespace tarn {

namespace {
std::string lastOpenSSLError() {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "unknown error";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

struct ContextDeleter {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
}  // namespace

void PublicKeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

std::optional<foundation::Data> randomBytes(std::size_t count) {
    foundation::Data bytes(count);
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
        std::cout << "Failed to generate random bytes: " << ERR_peek_last_error() << std::endl;
        ERR_clear_error();
        return std::nullopt;
    }
    return bytes;
}

std::optional<PublicKey> publicKey(const foundation::Data& raw) {
    // Only the uncompressed form of a P-256 point is accepted.
    if (raw.size() != 65 || raw[0] != 0x04) {
        std::cout << "Error creating public key from data: expected a 65-byte uncompressed P-256 point"
                  << std::endl;
        return std::nullopt;
    }
    std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("prime256v1"), 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t*>(raw.data()), raw.size()),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params) <= 0) {
        std::cout << "Error creating public key from data: " << lastOpenSSLError() << std::endl;
        return std::nullopt;
    }
    PublicKey owned(key);
    // Importing does not by itself prove the point lies on the curve.
    std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> check(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    if (!check || EVP_PKEY_public_check(check.get()) != 1) {
        std::cout << "Error creating public key from data: the point is not on the P-256 curve" << std::endl;
        ERR_clear_error();
        return std::nullopt;
    }
    return owned;
}

bool verifySignature(const foundation::Data& signature, const foundation::Data& message, const PublicKey& key) {
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        std::cout << "Error verifying signature: " << lastOpenSSLError() << std::endl;
        return false;
    }
    const int result = EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size());
    if (result < 0) std::cout << "Error verifying signature: " << lastOpenSSLError() << std::endl;
    ERR_clear_error();
    return result == 1;
}

}  // namespace tarn
