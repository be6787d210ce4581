// WebSocket frames from a peer, arbitrary bytes, under a frame bound the first byte picks: never a crash, the
// same frames and errors however the bytes arrive, no payload over the bound, and the frames read are the
// bytes read: each written back (shortest length form, payload as it came) gives the input's leading bytes.

#include "net/WebSocketFrameDecoder.h"
#include "support/FuzzTesting.h"

using namespace wirepath;

namespace {

test::Outcome decode(std::string_view bytes, std::uint64_t maxFrameSize, std::size_t pieceSize) {
    test::TestChannel ch{std::make_shared<WebSocketFrameDecoder>(maxFrameSize)};
    test::writeInPieces(ch, bytes, pieceSize);
    ch.closeFromPeer();
    return test::outcomeOf(ch);
}

std::string written(const WebSocketFrame& frame) {
    WebSocketFrameHeader header{frame.fin, frame.rsv1, frame.rsv2, frame.rsv3, frame.opcode, frame.maskKey,
                                frame.payload.readableBytes()};
    std::array<std::uint8_t, kWebSocketMaxHeaderLength> into{};
    const std::size_t length = writeWebSocketFrameHeader(header, into);
    return std::string(reinterpret_cast<const char*>(into.data()), length) + frame.payload.toString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = test::FuzzInput::of(data, size);
    if (!input) return 0;
    const std::uint64_t maxFrameSize = input->choice & 0x80 ? kWebSocketMaxFrameSize : input->choice;
    const test::Outcome whole = decode(input->bytes, maxFrameSize, 0);
    test::require(whole == decode(input->bytes, maxFrameSize, input->choice % 16 + 1));

    std::string frames;
    for (const Message& message : whole.messages) {
        const auto& frame = std::get<WebSocketFrame>(message);
        test::require(frame.payload.readableBytes() <= maxFrameSize);
        frames += written(frame);
    }
    test::require(input->bytes.starts_with(frames));
    return 0;
}
