#pragma once
// Writes WebSocket frames as bytes. A frame with a mask key has its payload masked with that key on the way
// out (into a new buffer; the frame's own payload is never changed, since others may hold it); an unmasked
// payload is written as it is, after its header, without a copy.
// Out: WebSocketFrame in, ByteBuffer out; anything else passes unchanged.
// Sits next to the frame decoder; on a relay the client side's recorder hands it unmasked payloads with their
// keys, so the origin receives the client's frames byte for byte.

#include "net/Pipeline.h"

namespace wirepath {

class WebSocketFrameEncoder final : public ChannelHandler {
  public:
    MessageKinds outboundOut() const override { return kAnyMessage & ~kindBit(MessageKind::webSocketFrame); }

    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
};

}  // namespace wirepath
