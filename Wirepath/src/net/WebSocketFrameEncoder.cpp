#include "net/WebSocketFrameEncoder.h"

#include "net/WebSocketFrameCodec.h"

#include <cstring>

namespace wirepath {

void WebSocketFrameEncoder::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    auto* frame = std::get_if<WebSocketFrame>(&message);
    if (frame == nullptr) {
        ctx.write(std::move(message), std::move(promise));
        return;
    }
    std::size_t payloadLength = frame->payload.readableBytes();
    std::array<std::uint8_t, kWebSocketMaxHeaderLength> header{};
    std::size_t headerLength = writeWebSocketFrameHeader(
        {.fin = frame->fin,
         .rsv1 = frame->rsv1,
         .rsv2 = frame->rsv2,
         .rsv3 = frame->rsv3,
         .opcode = frame->opcode,
         .maskKey = frame->maskKey,
         .payloadLength = payloadLength},
        header);
    std::span<const std::uint8_t> headerBytes(header.data(), headerLength);

    if (frame->maskKey || payloadLength == 0) {
        ByteBuffer bytes;
        bytes.reserveWritable(headerLength + payloadLength);
        bytes.writeBytes(headerBytes);
        if (payloadLength > 0) {
            std::uint8_t* payload = bytes.writablePointer();
            std::memcpy(payload, frame->payload.readableView().data(), payloadLength);
            applyWebSocketMask({payload, payloadLength}, *frame->maskKey);
            bytes.moveWriterIndex(payloadLength);
        }
        ctx.write(std::move(bytes), std::move(promise));
        return;
    }
    ctx.write(ByteBuffer::copyOf(headerBytes));
    ctx.write(std::move(frame->payload), std::move(promise));
}

}  // namespace wirepath
