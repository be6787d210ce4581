// Body decoding of arbitrary bytes under a small output cap: never a crash, a hang or an output past the cap.
#include <cstdint>
#include <cstdlib>

#include "App/Model/Encoding.h"

namespace {
constexpr std::size_t kCap = 1 << 20;
constexpr tarn::Encoding::Coding kCodings[] = {
    tarn::Encoding::Coding::chunked, tarn::Encoding::Coding::deflate, tarn::Encoding::Coding::gzip,
    tarn::Encoding::Coding::br,      tarn::Encoding::Coding::zstd,    tarn::Encoding::Coding::identity,
};
}  // namespace

// The first byte picks the coding; the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto coding = kCodings[data[0] % std::size(kCodings)];
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    try {
        if (tarn::Encoding::decode(body, coding, kCap).size() > kCap) std::abort();
    } catch (const tarn::Encoding::Failure&) {
    }
    tarn::HTTP::Response response{200, tarn::HTTP::Version::http11,
                                  {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}},
                                  tarn::HTTP::Body::inlineData({body.begin(), body.end()}, tarn::Family::other), {}};
    (void)tarn::Encoding::decode(std::move(response), tarn::Encoding::allKinds, kCap);
    return 0;
}
