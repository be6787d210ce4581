#pragma once
// Client side: bytes from the server to response parts.
// In: ByteBuffer. Out: ResponseHead, ByteBuffer body parts, ResponseEnd.
// It watches the request heads written through it (it sits behind the request encoder, toward
// the tail) to know which responses have no body: those to HEAD, 2xx to CONNECT (after which it
// stops parsing, holding the tunnel's bytes like the request decoder), 204 and 304. Interim 1xx
// responses other than 101 are dropped. A body that runs until the connection closes ends at
// channel inactive.

#include <deque>
#include <memory>
#include <string>

#include "net/ByteToMessageDecoder.h"
#include "net/http/HttpParser.h"

namespace wirepath {

class HttpResponseDecoder final : public ByteToMessageDecoder {
public:
    explicit HttpResponseDecoder(HttpDecoderOptions options = {});
    ~HttpResponseDecoder() override;

    MessageKinds inboundOut() const override { return kHttpResponseParts; }

    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

protected:
    DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) override;
    DecodingState decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) override;

private:
    std::unique_ptr<detail::HttpParser> parser_;
};

}  // namespace wirepath
