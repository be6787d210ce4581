// The response decoder on arbitrary bytes from an origin or an upstream proxy, after requests whose methods
// the first byte picks (HEAD and CONNECT change the framing), then the end of input (which ends a body that
// runs until close): never a crash, and the same responses and errors whether the bytes come at once or in
// pieces.

#include "net/http/HttpResponseDecoder.h"
#include "net/http/HttpError.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

constexpr const char* kMethods[] = {"GET", "HEAD", "CONNECT", "POST"};

test::Outcome decode(std::uint8_t choice, std::string_view bytes, std::size_t pieceSize) {
    test::TestChannel ch{std::make_shared<HttpResponseDecoder>(HttpDecoderOptions{.maximumHeadSize = 256})};
    // Three requests on the connection, two bits of the choice each.
    for (int shift = 0; shift < 6; shift += 2) (void)ch.writeOutbound(RequestHead{kMethods[(choice >> shift) & 3], "/", {1, 1}, {}});
    test::writeInPieces(ch, bytes, pieceSize);
    ch.closeFromPeer();
    return test::outcomeOf(ch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    const test::Outcome whole = decode(input->choice, input->bytes, 0);
    const test::Outcome pieces = decode(input->choice, input->bytes, (input->choice >> 6) * 7 + 1);
    // As for requests, outcomes that met the head bound depend on how the head arrived.
    const auto bound = make_error_code(HttpErrc::headerSectionTooLarge);
    if (!whole.hasError(bound) && !pieces.hasError(bound)) test::require(whole == pieces);
    return 0;
}
