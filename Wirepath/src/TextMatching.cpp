#include "wirepath/TextMatching.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wirepath {

namespace {

bool isWhitespace(UChar32 c) { return u_isUWhiteSpace(c); }

std::string_view trimmedWhitespace(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto start = std::int32_t{0};
    auto end = static_cast<std::int32_t>(text.size());
    while (start < end) {
        std::int32_t next = start;
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, next, end, c);
        if (!isWhitespace(c)) break;
        start = next;
    }
    while (end > start) {
        std::int32_t previous = end;
        UChar32 c;
        U8_PREV_OR_FFFD(bytes, start, previous, c);
        if (!isWhitespace(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool isAddressLiteral(int family, std::string_view host) {
    // inet_pton stops at the first zero byte; a host with one inside is no literal.
    if (host.find('\0') != std::string_view::npos) return false;
    const std::string terminated(host);
    in6_addr buffer;
    return inet_pton(family, terminated.c_str(), &buffer) == 1;
}

}  // namespace

bool isLocalhost(std::string_view host) {
    const std::string_view h = trimmedWhitespace(host);
    if (h == "localhost" || h == "127.0.0.1" || h == "::1" || h == "0:0:0:0:0:0:0:1") return true;
    if (h.starts_with("127.") && splitNonEmpty(h, '.').size() == 4) return true;
    return h == "[::1]" || h == "0.0.0.0";
}

bool isIPv4Literal(std::string_view host) { return isAddressLiteral(AF_INET, host); }
bool isIPv6Literal(std::string_view host) { return isAddressLiteral(AF_INET6, host); }

std::optional<ByteRange> firstLineBreakRange(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 13 && bytes[i + 1] == 10) return ByteRange{i, 2};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 10) return ByteRange{i, 1};
    return std::nullopt;
}

std::vector<std::string_view> splitNonEmpty(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::string decodingUTF8(std::span<const std::uint8_t> bytes) {
    // Each well-formed sequence is copied as it stands; each ill-formed one (as ICU delimits them) becomes U+FFFD.
    std::string out;
    out.reserve(bytes.size());
    const auto length = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0) out += "\xEF\xBF\xBD";
        else out.append(reinterpret_cast<const char*>(bytes.data()) + start, static_cast<std::size_t>(i - start));
    }
    return out;
}

}  // namespace wirepath
