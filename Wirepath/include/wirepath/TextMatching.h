#pragma once
// The short text tests the engine decides with: user wildcard patterns and regular expressions (shared with the
// app, Platform/Foundation/TextMatching.h), local and literal host names, and the first line break of a raw
// message.
// All are pure functions of their arguments and safe on any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/TextMatching.h"

namespace wirepath {

// The tests of user patterns (wildcards, regular expressions, case-insensitive affixes and containment) are the
// ones the app's filters and rules use too, so that a pattern selects the same traffic wherever it is applied.
using foundation::matchesWildcard;
using foundation::replacingRegexMatches;

// Whether the host names this device: "localhost", the IPv4 loopback range written as four dotted pieces,
// "::1" in its short, long and bracketed forms, and "0.0.0.0". Surrounding whitespace is ignored.
bool isLocalhost(std::string_view host);

// inet_pton's view of the host: dotted-decimal IPv4, or IPv6 text without brackets or zone.
bool isIPv4Literal(std::string_view host);
bool isIPv6Literal(std::string_view host);

struct ByteRange {
    std::size_t offset = 0;
    std::size_t length = 0;
    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// The first CR LF anywhere in the bytes; only when there is none, the first bare LF; else nothing.
std::optional<ByteRange> firstLineBreakRange(std::span<const std::uint8_t> bytes);

// The pieces between the separators; empty pieces are dropped.
std::vector<std::string_view> splitNonEmpty(std::string_view text, char separator);

// UTF-8 text with every ill-formed sequence replaced by U+FFFD.
std::string decodingUTF8(std::span<const std::uint8_t> bytes);

}  // namespace wirepath
