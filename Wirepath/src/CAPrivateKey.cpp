#include "CAPrivateKey.h"

#include <climits>
#include <system_error>
#include <vector>

#include <openssl/encoder.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pem.h>

#include <wirepath/CertificateAuthority.h>

namespace wirepath {
namespace {

// An RSA modulus shorter than 256 bytes (2048 bits) is too weak to sign with.
constexpr int kMinimumRSAModulusBytes = 256;

bool isUTF8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        char32_t point;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < kSmallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// A key decoded from DER, only when the DER holds nothing after the key.
openssl::EVPKeyPtr decodePKCS8(const unsigned char* der, long length) {
    const unsigned char* cursor = der;
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, length);
    if (info == nullptr) return nullptr;
    openssl::EVPKeyPtr key(cursor == der + length ? EVP_PKCS82PKEY(info) : nullptr);
    PKCS8_PRIV_KEY_INFO_free(info);
    return key;
}

openssl::EVPKeyPtr decodeTypeSpecific(int type, const unsigned char* der, long length) {
    const unsigned char* cursor = der;
    openssl::EVPKeyPtr key(d2i_PrivateKey(type, nullptr, &cursor, length));
    return cursor == der + length ? std::move(key) : nullptr;
}

bool isP256(EVP_PKEY* key) {
    if (!EVP_PKEY_is_a(key, "EC")) return false;
    char group[80];
    std::size_t length = 0;
    return EVP_PKEY_get_group_name(key, group, sizeof group, &length) == 1 &&
           OBJ_txt2nid(group) == NID_X9_62_prime256v1;
}

bool isStrongRSA(EVP_PKEY* key) {
    return EVP_PKEY_is_a(key, "RSA") && EVP_PKEY_get_size(key) >= kMinimumRSAModulusBytes;
}

// A key whose public half does not match its private half would sign certificates nobody can verify.
bool isConsistent(EVP_PKEY* key) {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
    const bool consistent = context != nullptr && EVP_PKEY_check(context) == 1;
    EVP_PKEY_CTX_free(context);
    return consistent;
}

struct PEMBlock {
    std::string name;
    std::string header;
    std::string der;
};

std::vector<PEMBlock> readPEMBlocks(std::string_view text) {
    std::vector<PEMBlock> blocks;
    if (text.size() > INT_MAX) return blocks;
    openssl::BIOPtr input(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    if (!input) return blocks;
    for (;;) {
        char* name = nullptr;
        char* header = nullptr;
        unsigned char* data = nullptr;
        long length = 0;
        if (PEM_read_bio(input.get(), &name, &header, &data, &length) != 1) break;
        blocks.push_back({name, header, std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(length))});
        OPENSSL_free(name);
        OPENSSL_free(header);
        OPENSSL_free(data);
    }
    // The reader ends every pass with a "no start line" error; it is no failure of ours.
    ERR_clear_error();
    return blocks;
}

std::string encodeKey(EVP_PKEY* key, const char* format, const char* structure) {
    OSSL_ENCODER_CTX* context =
        OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_KEYPAIR, format, structure, nullptr);
    unsigned char* data = nullptr;
    std::size_t length = 0;
    const bool encoded = context != nullptr && OSSL_ENCODER_CTX_get_num_encoders(context) > 0 &&
                         OSSL_ENCODER_to_data(context, &data, &length) == 1;
    OSSL_ENCODER_CTX_free(context);
    if (!encoded) {
        throw std::system_error(CertificateError::keyNotEncoded, openssl::takeErrors());
    }
    std::string bytes(reinterpret_cast<char*>(data), length);
    OPENSSL_free(data);
    return bytes;
}

}  // namespace

CAPrivateKey::CAPrivateKey(Kind kind, openssl::EVPKeyPtr key) : kind_(kind), key_(std::move(key)) {}

CAPrivateKey CAPrivateKey::generateP256() {
    openssl::EVPKeyPtr key(EVP_EC_gen("P-256"));
    if (!key) throw std::system_error(CertificateError::keyGenerationFailed, openssl::takeErrors());
    return CAPrivateKey(Kind::p256, std::move(key));
}

std::optional<CAPrivateKey> CAPrivateKey::fromPEM(std::string_view text) {
    if (!isUTF8(text)) return std::nullopt;
    std::optional<CAPrivateKey> rsa;
    for (const PEMBlock& block : readPEMBlocks(text)) {
        // An encrypted block carries its cipher in the header; the engine has no passphrase to offer.
        if (!block.header.empty()) continue;
        const auto* der = reinterpret_cast<const unsigned char*>(block.der.data());
        const auto length = static_cast<long>(block.der.size());
        openssl::EVPKeyPtr key;
        if (block.name == "PRIVATE KEY") {
            key = decodePKCS8(der, length);
        } else if (block.name == "EC PRIVATE KEY") {
            key = decodeTypeSpecific(EVP_PKEY_EC, der, length);
        } else if (block.name == "RSA PRIVATE KEY") {
            key = decodeTypeSpecific(EVP_PKEY_RSA, der, length);
        }
        ERR_clear_error();
        if (!key || !isConsistent(key.get())) continue;
        if (isP256(key.get())) return CAPrivateKey(Kind::p256, std::move(key));
        if (!rsa && isStrongRSA(key.get())) rsa = CAPrivateKey(Kind::rsa, std::move(key));
    }
    ERR_clear_error();
    return rsa;
}

std::optional<CAPrivateKey> CAPrivateKey::p256FromDER(std::span<const std::uint8_t> der) {
    const auto length = static_cast<long>(der.size());
    openssl::EVPKeyPtr key = decodePKCS8(der.data(), length);
    if (!key) key = decodeTypeSpecific(EVP_PKEY_EC, der.data(), length);
    ERR_clear_error();
    if (!key || !isP256(key.get()) || !isConsistent(key.get())) return std::nullopt;
    return CAPrivateKey(Kind::p256, std::move(key));
}

std::string CAPrivateKey::pem() const {
    return encodeKey(key_.get(), "PEM", kind_ == Kind::p256 ? "PrivateKeyInfo" : "type-specific");
}

foundation::Data CAPrivateKey::der() const {
    const std::string bytes =
        encodeKey(key_.get(), "DER", kind_ == Kind::p256 ? "PrivateKeyInfo" : "type-specific");
    return foundation::Data(bytes.begin(), bytes.end());
}

}  // namespace wirepath
