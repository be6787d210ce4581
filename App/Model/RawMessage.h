#pragma once
// HTTP/1.x messages parsed from their raw bytes: a start line, header lines, a blank line and a body.
// Parsing gives a whole message or nothing; it never throws. A message cut short after its start line
// still parses (the request editor's client parses a growing buffer after every read).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "App/Model/HTTP.h"

namespace tarn::HTTP {

std::optional<Request> parseRequest(std::span<const std::uint8_t> bytes);
std::optional<Response> parseResponse(std::span<const std::uint8_t> bytes);

// "http/1.0", "http/1.1" and "h2" (already lower-cased); no token names HTTP/3.
std::optional<Version> versionFromProtocolName(std::string_view token);

}  // namespace tarn::HTTP

namespace tarn {

// The [begin, end) byte range of the first CR LF in the bytes, else of the first LF, else nothing.
std::optional<std::pair<std::size_t, std::size_t>> firstLineBreak(std::span<const std::uint8_t> bytes);

}  // namespace tarn
