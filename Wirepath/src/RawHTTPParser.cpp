#include "RawHTTPParser.h"

#include <algorithm>
#include <charconv>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "wirepath/TextMatching.h"

namespace wirepath::RawHTTPParser {

namespace {

std::optional<int> parseVersionNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long long number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (negative) number = -number;
    // The version fields are 16-bit: a number that does not fit is a malformed version.
    if (number < 0 || number > 65535) return std::nullopt;
    return static_cast<int>(number);
}

bool isTrimmedSpace(UChar32 c) { return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR); }

// White space at either end: tab and the Unicode space separators, not line breaks. The text is UTF-8.
std::string trimmed(const std::string& text) {
    const char* s = text.data();
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t begin = 0;
    while (begin < length) {
        std::int32_t at = begin;
        UChar32 c;
        U8_NEXT(s, at, length, c);
        if (!isTrimmedSpace(c)) break;
        begin = at;
    }
    std::int32_t end = length;
    while (end > begin) {
        std::int32_t at = end;
        UChar32 c;
        U8_PREV(s, begin, at, c);
        if (!isTrimmedSpace(c)) break;
        end = at;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::optional<HttpVersion> parseVersion(std::string_view text) {
    auto halves = splitNonEmpty(text, '/');
    if (halves.size() != 2) return std::nullopt;
    auto numbers = splitNonEmpty(halves[1], '.');
    if (numbers.size() != 2) return std::nullopt;
    auto major = parseVersionNumber(numbers[0]);
    auto minor = parseVersionNumber(numbers[1]);
    if (!major || !minor) return std::nullopt;
    return HttpVersion{*major, *minor};
}

std::optional<RequestHead> parse(std::span<const std::uint8_t> data) {
    auto lineBreak = firstLineBreakRange(data);
    if (!lineBreak) return std::nullopt;
    std::string startLine = decodingUTF8(data.first(lineBreak->offset));
    auto pieces = splitNonEmpty(startLine, ' ');
    if (pieces.size() != 3) return std::nullopt;
    auto version = parseVersion(pieces[2]);
    if (!version) return std::nullopt;
    RequestHead head{.method = std::string(pieces[0]), .uri = std::string(pieces[1]), .version = *version, .headers = {}};

    auto rest = data.subspan(lineBreak->offset + lineBreak->length);
    while (auto next = firstLineBreakRange(rest)) {
        auto line = rest.first(next->offset);
        auto colon = std::find(line.begin(), line.end(), std::uint8_t{':'});
        if (colon == line.end()) break;
        auto nameLength = static_cast<std::size_t>(colon - line.begin());
        head.headers.add(trimmed(decodingUTF8(line.first(nameLength))), trimmed(decodingUTF8(line.subspan(nameLength + 1))));
        rest = rest.subspan(next->offset + next->length);
    }
    return head;
}

}  // namespace wirepath::RawHTTPParser
