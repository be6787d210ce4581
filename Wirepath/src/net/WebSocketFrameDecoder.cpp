#include "net/WebSocketFrameDecoder.h"

#include "net/NetError.h"

namespace wirepath {

WebSocketFrameDecoder::WebSocketFrameDecoder(std::uint64_t maxFrameSize)
    : ByteToMessageDecoder({.leftover = LeftoverBytes::drop, .maximumBufferSize = std::nullopt}), maxFrameSize_(maxFrameSize) {}

DecodingState WebSocketFrameDecoder::decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) {
    if (failed_) {
        buffer.moveReaderIndex(buffer.readableBytes());
        return DecodingState::needMoreData;
    }
    WebSocketHeaderRead read = readWebSocketFrameHeader(buffer.readableView(), maxFrameSize_);
    switch (read.status) {
    case WebSocketHeaderRead::Status::needMore:
        return DecodingState::needMoreData;
    case WebSocketHeaderRead::Status::failed:
        failed_ = true;
        buffer.moveReaderIndex(buffer.readableBytes());
        ctx.fireErrorCaught(makeError(read.error));
        return DecodingState::needMoreData;
    case WebSocketHeaderRead::Status::complete:
        break;
    }
    // The length is at most maxFrameSize_, so the sum cannot overflow.
    std::uint64_t frameLength = read.headerLength + read.header.payloadLength;
    if (buffer.readableBytes() < frameLength) return DecodingState::needMoreData;

    buffer.moveReaderIndex(read.headerLength);
    WebSocketFrame frame;
    frame.fin = read.header.fin;
    frame.opcode = read.header.opcode;
    frame.maskKey = read.header.maskKey;
    frame.payload = buffer.slice(0, static_cast<std::size_t>(read.header.payloadLength));
    buffer.moveReaderIndex(static_cast<std::size_t>(read.header.payloadLength));
    ctx.fireChannelRead(std::move(frame));
    return DecodingState::continueDecoding;
}

}  // namespace wirepath
