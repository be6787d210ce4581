#include "App/MacLink/PairingCrypto.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>

namespace tarn {
namespace {

foundation::Data hex(std::string_view text) {
    foundation::Data out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

foundation::Data derSignature(std::string_view r, std::string_view s) {
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* rn = nullptr;
    BIGNUM* sn = nullptr;
    BN_hex2bn(&rn, std::string(r).c_str());
    BN_hex2bn(&sn, std::string(s).c_str());
    ECDSA_SIG_set0(sig, rn, sn);
    unsigned char* der = nullptr;
    const int length = i2d_ECDSA_SIG(sig, &der);
    foundation::Data out(der, der + length);
    OPENSSL_free(der);
    ECDSA_SIG_free(sig);
    return out;
}

// RFC 6979, appendix A.2.5: ECDSA over P-256 with SHA-256.
constexpr std::string_view kPublicX = "60FED4BA255A9D31C961EB74C6356D68C049B8923B61FA6CE669622E60F29FB6";
constexpr std::string_view kPublicY = "7903FE1008B8BC99A41AE9E95628BC64F2F1B20C2D7E9F5177A3C294D4462299";

TEST(PairingCryptoTest, KnownAnswerVectorVerifies) {
    foundation::Data raw{0x04};
    for (auto part : {hex(kPublicX), hex(kPublicY)}) raw.insert(raw.end(), part.begin(), part.end());
    const auto key = publicKey(raw);
    ASSERT_TRUE(key);
    const foundation::Data sample{'s', 'a', 'm', 'p', 'l', 'e'};
    const auto signature = derSignature("EFD48B2AACB6A8FD1140DD9CD45E81D69D2C877B56AAF991C34D0EA84EAF3716",
                                        "F7CB1C942D657C41D436C7A1B6E29F65F3E900DBB9AFF4064DC4AB2F843ACDA8");
    EXPECT_TRUE(verifySignature(signature, sample, *key));
    EXPECT_FALSE(verifySignature(signature, foundation::Data{'t', 'e', 's', 't'}, *key));
    EXPECT_FALSE(verifySignature(foundation::Data{0x30, 0x00}, sample, *key));
}

TEST(PairingCryptoTest, RefusesKeysThatAreNotUncompressedPointsOnTheCurve) {
    foundation::Data offCurve{0x04};
    offCurve.insert(offCurve.end(), 64, 0x01);
    foundation::Data compressed = hex(kPublicX);
    compressed.insert(compressed.begin(), 0x02);
    for (const auto& raw : {offCurve, compressed, foundation::Data(64, 0x04), foundation::Data{}}) {
        EXPECT_FALSE(publicKey(raw));
    }
}

TEST(PairingCryptoTest, RandomBytesAreFreshEachTime) {
    const auto a = randomBytes(32);
    const auto b = randomBytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace tarn
