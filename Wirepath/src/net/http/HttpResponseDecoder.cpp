#include "net/http/HttpResponseDecoder.h"

namespace wirepath {

HttpResponseDecoder::HttpResponseDecoder(HttpDecoderOptions options)
    : ByteToMessageDecoder(DecoderOptions{.leftover = options.leftover, .maximumBufferSize = std::nullopt}),
      parser_(std::make_unique<detail::HttpParser>(detail::HttpParser::Kind::response, options)) {}

HttpResponseDecoder::~HttpResponseDecoder() = default;

void HttpResponseDecoder::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (auto* head = std::get_if<RequestHead>(&message)) parser_->expectResponseTo(head->method);
    ctx.write(std::move(message), std::move(promise));
}

DecodingState HttpResponseDecoder::decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) { return parser_->feed(ctx, buffer); }

DecodingState HttpResponseDecoder::decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) {
    parser_->finish(ctx, buffer, seenEOF);
    return DecodingState::needMoreData;
}

}  // namespace wirepath
