#pragma once
// Server side: bytes from the client to request parts.
// In: ByteBuffer. Out: RequestHead (method upper case, URI as received, headers in order with
// their names as received), ByteBuffer body parts (slices of the received bytes, no copy), then
// RequestEnd (with trailers after a chunked body). Pipelined requests come out one after another.
// After a CONNECT request, and after a request with an Upgrade header, it stops parsing and holds
// the bytes that follow; they are handed on when the decoder is removed (or dropped, by the
// leftover policy). An Upgrade that does not happen shows as more bytes arriving while the
// decoder is still in place: parsing then resumes.
// A malformed request or a head above maximumHeadSize fires an HttpErrc error and ends decoding.

#include <memory>

#include "net/ByteToMessageDecoder.h"
#include "net/http/HttpParser.h"

namespace wirepath {

class HttpRequestDecoder final : public ByteToMessageDecoder {
public:
    explicit HttpRequestDecoder(HttpDecoderOptions options = {});
    ~HttpRequestDecoder() override;

    MessageKinds inboundOut() const override { return kHttpRequestParts; }

protected:
    DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) override;
    DecodingState decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) override;

private:
    std::unique_ptr<detail::HttpParser> parser_;
};

}  // namespace wirepath
