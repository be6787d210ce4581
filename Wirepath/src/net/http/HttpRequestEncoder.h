#pragma once
// Client side: request parts to bytes.
// Out: ByteBuffer. In: RequestHead, ByteBuffer body parts, RequestEnd; anything else passes.
// An HTTP/1.1 request without Content-Length or Transfer-Encoding whose method usually carries a
// body (not GET, HEAD, DELETE, OPTIONS, TRACE, CONNECT) is sent chunked. A head with CR or LF inside
// a piece is refused (HttpErrc::invalidCharacterInHead).

#include "net/Pipeline.h"

namespace wirepath {

class HttpRequestEncoder final : public ChannelHandler {
public:
    MessageKinds outboundIn() const override { return kHttpRequestParts; }
    MessageKinds outboundOut() const override { return kindBit(MessageKind::bytes); }

    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

private:
    bool chunked_ = false;
};

}  // namespace wirepath
