#pragma once
// Pieces the HTTP encoders share. Internal to the codec.

#include <string>
#include <string_view>

#include "net/Pipeline.h"

namespace wirepath::detail {

bool hasLineBreak(std::string_view text);
// Whether any start-line piece, header name or value holds CR or LF.
bool headersHaveLineBreak(const HttpHeaders& headers);
void appendHeaders(std::string& out, const HttpHeaders& headers);
bool isChunked(const HttpHeaders& headers);
// Writes one chunk of a chunked body: size line, the bytes themselves (no copy), CRLF.
void writeChunk(ChannelHandlerContext& ctx, ByteBuffer bytes, Promise<void> promise);
// Writes the last chunk, the trailers and the final CRLF.
void writeLastChunk(ChannelHandlerContext& ctx, const std::optional<HttpHeaders>& trailers, Promise<void> promise);
std::string versionText(HttpVersion version);

}  // namespace wirepath::detail
