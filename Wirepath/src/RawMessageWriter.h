#pragma once
// HTTP/1.x text of message parts, for the interceptors, which pass bytes rather than parts to a second
// decoder, and for held messages, the form in which the host sees and edits them.
//   request head:  METHOD SP uri SP HTTP/x.y CRLF, header lines, CRLF
//   response head: HTTP/x.y SP status SP reason CRLF, header lines, CRLF (the standard reason for known codes)
//   chunk:         <size in lower-case hex> CRLF, the bytes, CRLF     last chunk: 0 CRLF, trailer lines, CRLF
// Names, values, URIs and reasons are written as held: no folding, trimming or change of case.

#include <array>
#include <optional>
#include <string_view>

#include "Platform/Foundation/Value.h"
#include "net/ByteBuffer.h"
#include "net/Messages.h"

namespace wirepath::RawMessageWriter {

void writeMethod(ByteBuffer& out, std::string_view method);
void writeVersion(ByteBuffer& out, HttpVersion version);
// Each field as "name: value" CRLF, then the CRLF that ends the head.
void writeHeaderLines(ByteBuffer& out, const HttpHeaders& headers);

ByteBuffer writeRequestHead(const RequestHead& head);
ByteBuffer writeResponseHead(const ResponseHead& head);

// A body chunk of a passed-through chunked message, as three buffers to pass on in order: the size line,
// the chunk itself (unchanged, not copied) and the CRLF after it (a view of the size line's buffer).
std::array<ByteBuffer, 3> frameChunk(const ByteBuffer& chunk);
// The last chunk of a passed-through chunked message, with the trailer lines when there are trailers.
ByteBuffer lastChunk(const std::optional<HttpHeaders>& trailers);

// The whole text of a held message: no "transfer-encoding" fields; with a non-empty body, every
// "content-length" field replaced by one "content-length" line (lower case) at the end of the head.
foundation::Data heldRequest(RequestHead head, const ByteBuffer& body);
foundation::Data heldResponse(ResponseHead head, const ByteBuffer& body);

}  // namespace wirepath::RawMessageWriter
