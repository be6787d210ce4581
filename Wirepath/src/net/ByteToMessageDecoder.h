#pragma once
// Base of handlers that turn a byte stream into messages.
// Bytes read are appended to a cumulation buffer (the first buffer is taken as it is, without a
// copy) and decode() is called while it makes progress. At end of input (channel inactive, or input
// closed) decodeLast() runs with seenEOF true; when the handler is removed it runs with seenEOF
// false and then, by the leftover policy, the bytes still undecoded are passed on as one read or
// dropped. Subclasses emit with ctx.fireChannelRead.
//
// In: ByteBuffer. Out: whatever the subclass emits (declare it with inboundOut()).

#include <cstddef>
#include <optional>

#include "net/Pipeline.h"

namespace wirepath {

enum class DecodingState { needMoreData, continueDecoding };
enum class LeftoverBytes { forward, drop };

struct DecoderOptions {
    LeftoverBytes leftover = LeftoverBytes::forward;
    // The cumulation may not grow past this; exceeding it fires payloadTooLarge and drops the bytes.
    std::optional<std::size_t> maximumBufferSize;
};

class ByteToMessageDecoder : public ChannelHandler {
public:
    explicit ByteToMessageDecoder(DecoderOptions options = {}) : options_(options) {}

    MessageKinds inboundIn() const override { return kindBit(MessageKind::bytes); }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

protected:
    // Consumes what it can from `buffer` (moving its reader index) and says whether to call again.
    virtual DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) = 0;
    // The last call, at end of input or removal; by default decodes as usual.
    virtual DecodingState decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF);

    const ByteBuffer& cumulation() const { return cumulation_; }

private:
    void decodeLoop(ChannelHandlerContext& ctx);
    void finishInput(ChannelHandlerContext& ctx, bool seenEOF);
    void completeRemoval(ChannelHandlerContext& ctx, RemovalToken token);

    DecoderOptions options_;
    ByteBuffer cumulation_;
    bool decoding_ = false;
    bool inputFinished_ = false;
    bool pendingRemoval_ = false;
    RemovalToken removalToken_;
};

}  // namespace wirepath
