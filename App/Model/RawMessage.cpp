#include "App/Model/RawMessage.h"

#include <vector>

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "App/Model/Text.h"

namespace tarn {

namespace {
using Bytes = std::span<const std::uint8_t>;

std::string textOf(Bytes bytes) { return decodeUTF8Lossy(bytes); }

// Spaces, tabs and the other Unicode space separators, not line breaks.
std::string trimmed(const std::string& text) {
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    int32_t start = 0, end = u.length();
    while (start < end && u_isblank(u.char32At(start))) start = u.moveIndex32(start, 1);
    while (end > start) {
        const int32_t previous = u.moveIndex32(end, -1);
        if (!u_isblank(u.char32At(previous))) break;
        end = previous;
    }
    std::string out;
    u.tempSubStringBetween(start, end).toUTF8String(out);
    return out;
}

std::vector<std::string_view> spaceSeparatedPieces(std::string_view line) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(' ', start), line.size());
        if (end > start) pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// An optional sign, then decimal digits only, within a signed 64-bit integer.
std::optional<std::int64_t> parseStatus(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        if (value > ((std::uint64_t{1} << 63) - 9) / 10 + 1) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    if (value > limit) return std::nullopt;
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

struct Head {
    std::vector<std::string_view> startPieces;
    std::string startLine;
};

struct Rest {
    HeaderList headers;
    HTTP::Body body;
    std::optional<Family> family;
};

// Header lines from `position`, then the body after the blank line.
Rest readHeadersAndBody(Bytes bytes, std::size_t position) {
    Rest rest;
    while (true) {
        const auto lineBreak = firstLineBreak(bytes.subspan(position));
        if (!lineBreak) return rest;  // no blank line: an unterminated last line is dropped, no body
        if (lineBreak->first == 0) break;
        const std::string line = textOf(bytes.subspan(position, lineBreak->first));
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) rest.headers.push_back({trimmed(line), ""});
        else rest.headers.push_back({trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1))});
        position += lineBreak->second;
    }
    const std::size_t bodyStart = position + firstLineBreak(bytes.subspan(position))->second;
    if (bodyStart >= bytes.size()) return rest;
    foundation::Data body(bytes.begin() + static_cast<std::ptrdiff_t>(bodyStart), bytes.end());
    if (const auto index = firstIndex(rest.headers, "content-type"))
        rest.family = familyForContentType(rest.headers[*index].value);
    rest.body = HTTP::Body::inlineData(std::move(body), rest.family.value_or(Family::other));
    return rest;
}
}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> firstLineBreak(Bytes bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n') return std::pair{i, i + 2};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') return std::pair{i, i + 1};
    return std::nullopt;
}

namespace HTTP {

std::optional<Version> versionFromProtocolName(std::string_view token) {
    if (token == "http/1.0") return Version::http10;
    if (token == "http/1.1") return Version::http11;
    if (token == "h2") return Version::http20;
    return std::nullopt;
}

std::optional<Request> parseRequest(Bytes bytes) {
    const auto lineBreak = firstLineBreak(bytes);
    if (!lineBreak) return std::nullopt;
    const std::string startLine = textOf(bytes.first(lineBreak->first));
    const auto pieces = spaceSeparatedPieces(startLine);
    if (pieces.size() != 3) return std::nullopt;
    const auto version = versionFromProtocolName(lowercased(pieces[2]));
    if (!version) return std::nullopt;
    Rest rest = readHeadersAndBody(bytes, lineBreak->second);
    return Request{std::string(pieces[1]), std::string(pieces[0]), *version, std::move(rest.headers),
                   std::move(rest.body), rest.family};
}

std::optional<Response> parseResponse(Bytes bytes) {
    const auto lineBreak = firstLineBreak(bytes);
    if (!lineBreak) return std::nullopt;
    const std::string startLine = textOf(bytes.first(lineBreak->first));
    const auto pieces = spaceSeparatedPieces(startLine);
    if (pieces.size() < 2) return std::nullopt;
    const auto version = versionFromProtocolName(lowercased(pieces[0]));
    if (!version) return std::nullopt;
    const auto status = parseStatus(pieces[1]);
    if (!status) return std::nullopt;
    Rest rest = readHeadersAndBody(bytes, lineBreak->second);
    return Response{*status, *version, std::move(rest.headers), std::move(rest.body), rest.family};
}

}  // namespace HTTP
}  // namespace tarn
