#pragma once
// Turns the bytes of an upgraded connection into WebSocket frames, as they are: a masked payload stays
// masked (a slice of the bytes read, not a copy) and keeps its mask key; control frames are emitted like any.
// In:  ByteBuffer.   Out: WebSocketFrame.
// A frame that breaks RFC 6455, or whose payload exceeds `maxFrameSize`, is refused as soon as its header
// shows it: errorCaught carries a NetError with the WebSocketFrameError (see closeCode()), and every byte
// after it is dropped. Bytes of an unfinished frame at the end of input are dropped.
// Sits after the TLS handler (if any) once the HTTP codec has left:
//   pipeline.addBefore(glue, std::make_shared<WebSocketFrameDecoder>(kWebSocketMaxFrameSize));

#include "net/ByteToMessageDecoder.h"
#include "net/WebSocketFrameCodec.h"

namespace wirepath {

class WebSocketFrameDecoder final : public ByteToMessageDecoder {
  public:
    explicit WebSocketFrameDecoder(std::uint64_t maxFrameSize = kWebSocketMaxFrameSize);

    MessageKinds inboundOut() const override { return kindBit(MessageKind::webSocketFrame); }

  protected:
    DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) override;

  private:
    std::uint64_t maxFrameSize_;
    bool failed_ = false;
};

}  // namespace wirepath
