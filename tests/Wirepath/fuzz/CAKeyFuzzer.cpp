// The certificate authority's key file and an imported key, arbitrary bytes: never a crash, and a key that is
// accepted writes out as text and DER that read back as the same key.

#include "CAPrivateKey.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

void requireRoundTrip(const CAPrivateKey& key) {
    const foundation::Data der = key.der();
    const auto again = CAPrivateKey::fromPEM(key.pem());
    test::require(again && again->kind() == key.kind() && again->der() == der);
    if (key.kind() == CAPrivateKey::Kind::p256) {
        const auto fromDER = CAPrivateKey::p256FromDER(der);
        test::require(fromDER && fromDER->der() == der);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto key = CAPrivateKey::fromPEM(std::string_view(reinterpret_cast<const char*>(data), size)))
        requireRoundTrip(*key);
    if (const auto key = CAPrivateKey::p256FromDER(std::span(data, size))) requireRoundTrip(*key);
    return 0;
}
