#pragma once
// The short text tests the engine decides with: user wildcard patterns, user regular expressions, affixes,
// local and literal host names, and the first line break of a raw message.
// All are pure functions of their arguments and safe on any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace wirepath {

// The whole text against a wildcard pattern, case-sensitively: "*" is any run of characters (none included),
// "?" exactly one character, every other character stands for itself (a backslash too). Runs in time
// proportional to text times pattern at worst; no regular expression is built from the pattern.
bool matchesWildcard(std::string_view text, std::string_view pattern);

enum class RegexSearch { match, noMatch, invalidPattern };

// Searches the text for the ICU regular expression `pattern` (no options: case-sensitive, "." stops at line
// terminators, "^" and "$" only at the ends). A search that runs past its time limit counts as no match, so a
// pathological pattern cannot stall the calling event loop.
RegexSearch searchRegex(std::string_view text, std::string_view pattern);

// True when the pattern compiles and matches somewhere in the text.
inline bool matchesRegex(std::string_view text, std::string_view pattern) {
    return searchRegex(text, pattern) == RegexSearch::match;
}

// Every match of `pattern` replaced by the ICU replacement template (groups as "$1"). Nothing when the
// pattern does not compile, the template is malformed or the replacement runs past its time limit.
std::optional<std::string> replacingRegexMatches(std::string_view text, std::string_view pattern,
                                                 std::string_view replacementTemplate);

// Whether the text begins (ends) with the affix, ignoring case and treating canonically equivalent forms as
// equal. An empty affix is never found.
bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix);
bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix);

// Whether the text contains the value, ignoring case; an empty value is never contained.
bool containsCaseInsensitive(std::string_view text, std::string_view value);

// Full Unicode lower-case mapping, without locale.
std::string lowercased(std::string_view text);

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
