// The request decoder on arbitrary bytes from a client, then either the end of input or the decoder's
// removal (which hands on the bytes it held after a CONNECT or an upgrade): never a crash, and the same
// requests and errors whether the bytes come at once or in pieces of a size the first byte picks (unless a
// request asks for an upgrade: bytes arriving after it while the decoder is still there are HTTP again).

#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpError.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

test::Outcome decode(std::string_view bytes, std::size_t pieceSize, bool removeDecoder) {
    // A small head bound, so that inputs of a few hundred bytes reach it.
    test::TestChannel ch{std::make_shared<HttpRequestDecoder>(HttpDecoderOptions{.maximumHeadSize = 256})};
    test::writeInPieces(ch, bytes, pieceSize);
    if (removeDecoder) {
        (void)ch.pipeline().removeHandler<HttpRequestDecoder>();
        ch.runPendingTasks();
    }
    ch.closeFromPeer();
    return test::outcomeOf(ch);
}

bool asksForUpgrade(const test::Outcome& outcome) {
    for (const Message& message : outcome.messages)
        if (const auto* head = std::get_if<RequestHead>(&message); head && head->headers.contains("Upgrade"))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    const bool removeDecoder = input->choice & 0x80;
    const test::Outcome whole = decode(input->bytes, 0, removeDecoder);
    const test::Outcome pieces = decode(input->bytes, input->choice % 32 + 1, removeDecoder);
    // The head bound counts a separator for every piece in which a field arrives, so whether a head close to
    // the bound passes depends on how it arrives: outcomes that met the bound are not compared.
    const auto bound = make_error_code(HttpErrc::headerSectionTooLarge);
    if (!asksForUpgrade(whole) && !whole.hasError(bound) && !pieces.hasError(bound)) test::require(whole == pieces);
    return 0;
}
