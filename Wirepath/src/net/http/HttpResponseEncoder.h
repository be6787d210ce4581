#pragma once
// Server side: response parts to bytes.
// Out: ByteBuffer. In: ResponseHead, ByteBuffer body parts, ResponseEnd; anything else passes.
// HTTP/1.1 framing: a head without Content-Length or Transfer-Encoding, whose status allows a
// body (not 1xx, 204, 304), gets "transfer-encoding: chunked", and its body is then chunked.
// HTTP/1.0: no framing header is added and the end writes nothing (the connection's close ends
// the body). A head with CR or LF inside a piece is refused (HttpErrc::invalidCharacterInHead):
// its promise fails and nothing of it is written.

#include "net/Pipeline.h"

namespace wirepath {

class HttpResponseEncoder final : public ChannelHandler {
public:
    MessageKinds outboundIn() const override { return kHttpResponseParts; }
    MessageKinds outboundOut() const override { return kindBit(MessageKind::bytes); }

    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

private:
    bool chunked_ = false;
};

}  // namespace wirepath
