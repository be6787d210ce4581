#include "net/http/HttpRequestDecoder.h"

namespace wirepath {

HttpRequestDecoder::HttpRequestDecoder(HttpDecoderOptions options)
    : ByteToMessageDecoder(DecoderOptions{.leftover = options.leftover, .maximumBufferSize = std::nullopt}),
      parser_(std::make_unique<detail::HttpParser>(detail::HttpParser::Kind::request, options)) {}

HttpRequestDecoder::~HttpRequestDecoder() = default;

DecodingState HttpRequestDecoder::decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) { return parser_->feed(ctx, buffer); }

DecodingState HttpRequestDecoder::decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) {
    parser_->finish(ctx, buffer, seenEOF);
    return DecodingState::needMoreData;
}

}  // namespace wirepath
