#include "net/ByteToMessageDecoder.h"

namespace wirepath {

DecodingState ByteToMessageDecoder::decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool) {
    if (buffer.empty()) return DecodingState::needMoreData;
    return decode(ctx, buffer);
}

void ByteToMessageDecoder::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* bytes = std::get_if<ByteBuffer>(&message);
    if (!bytes) return ctx.fireChannelRead(std::move(message));
    if (cumulation_.empty()) cumulation_ = std::move(*bytes);
    else cumulation_.writeBuffer(*bytes);
    if (options_.maximumBufferSize && cumulation_.readableBytes() > *options_.maximumBufferSize) {
        cumulation_ = ByteBuffer();
        ctx.fireErrorCaught(makeError(ChannelErrc::payloadTooLarge));
        return;
    }
    decodeLoop(ctx);
}

void ByteToMessageDecoder::decodeLoop(ChannelHandlerContext& ctx) {
    if (decoding_) return;  // a re-entrant read: the running loop picks the bytes up
    decoding_ = true;
    while (!ctx.isRemoved() && !inputFinished_ && !cumulation_.empty()) {
        if (decode(ctx, cumulation_) == DecodingState::needMoreData) break;
    }
    decoding_ = false;
    // Fully consumed: let go of the storage, so the slices handed on are the only holders.
    if (cumulation_.empty()) cumulation_ = ByteBuffer();
    if (pendingRemoval_) {
        pendingRemoval_ = false;
        completeRemoval(ctx, std::move(removalToken_));
    }
}

void ByteToMessageDecoder::channelReadComplete(ChannelHandlerContext& ctx) {
    cumulation_.discardReadBytes();
    ctx.fireChannelReadComplete();
}

void ByteToMessageDecoder::finishInput(ChannelHandlerContext& ctx, bool seenEOF) {
    if (inputFinished_) return;
    inputFinished_ = true;
    decoding_ = true;
    while (decodeLast(ctx, cumulation_, seenEOF) == DecodingState::continueDecoding && !cumulation_.empty()) {
    }
    decoding_ = false;
}

void ByteToMessageDecoder::channelInactive(ChannelHandlerContext& ctx) {
    finishInput(ctx, true);
    ctx.fireChannelInactive();
}

void ByteToMessageDecoder::userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) {
    if (std::holds_alternative<ChannelInputClosed>(event)) finishInput(ctx, true);
    ctx.fireUserEvent(std::move(event));
}

void ByteToMessageDecoder::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    if (decoding_) {
        // Asked to leave from inside decode(): finish once the decoding loop has returned.
        pendingRemoval_ = true;
        removalToken_ = std::move(token);
        return;
    }
    completeRemoval(ctx, std::move(token));
}

void ByteToMessageDecoder::completeRemoval(ChannelHandlerContext& ctx, RemovalToken token) {
    finishInput(ctx, false);
    if (options_.leftover == LeftoverBytes::forward && !cumulation_.empty()) {
        ctx.fireChannelRead(std::exchange(cumulation_, ByteBuffer()));
        ctx.fireChannelReadComplete();
    }
    cumulation_ = ByteBuffer();
    ctx.leavePipeline(std::move(token));
}

}  // namespace wirepath
