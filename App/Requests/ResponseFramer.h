#pragma once
// Where HTTP/1.x responses end in a client's byte stream (RFC 9112 section 6.3): interim 1xx responses,
// 204, 304 and responses to HEAD end with their head; a chunked body ends after its last chunk and
// trailers; otherwise Content-Length counts the body; without either (or with an invalid length) the
// response runs to the end of the stream.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarn {

// The byte count of the first response at the front of `bytes` once it is complete; nothing while it is
// incomplete or when only the end of the stream can complete it.
std::optional<std::size_t> completeResponseLength(std::span<const std::uint8_t> bytes, bool isResponseToHead);

// The byte count of the head up to and including its blank line (CR LF or a bare LF); nothing before it.
std::optional<std::size_t> headLength(std::span<const std::uint8_t> bytes);

// The methods of the requests in bytes written at once, pipelined ones included, in order; it stops at the
// first request it cannot frame. A response's framing depends on its request's method (HEAD).
std::vector<std::string> requestMethods(std::span<const std::uint8_t> bytes);

}  // namespace tarn
