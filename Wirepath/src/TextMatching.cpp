#include "wirepath/TextMatching.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace wirepath {

namespace {

// ---- wildcard ----

std::u32string codePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

// ---- regular expressions ----

// ICU counts its time limit in ticks of 10000 steps of its match engine (a fraction of a millisecond each).
// A search over a host, URI or header block gets a flat allowance that ordinary patterns never approach and
// that bounds a pathological one to tens of milliseconds; a replacement over a body gets about twenty steps
// per character on top, so that it scales with the body.
constexpr std::int32_t kSearchTimeLimit = 200;
constexpr std::size_t kReplaceCharactersPerTick = 500;

std::int32_t replaceTimeLimit(std::size_t textLength) {
    return kSearchTimeLimit + static_cast<std::int32_t>(std::min<std::size_t>(textLength / kReplaceCharactersPerTick,
                                                                              1'000'000));
}

icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Compiled user patterns, per thread (an ICU pattern is immutable, but the cache itself is not shared).
// A pattern that does not compile is remembered as null. The cache is bounded by starting over when full.
std::shared_ptr<const icu::RegexPattern> compiledPattern(std::string_view pattern) {
    constexpr std::size_t kCapacity = 256;
    thread_local std::unordered_map<std::string, std::shared_ptr<const icu::RegexPattern>> cache;
    std::string key(pattern);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= kCapacity) cache.clear();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    if (U_FAILURE(status)) compiled.reset();
    cache.emplace(std::move(key), compiled);
    return compiled;
}

std::unique_ptr<icu::RegexMatcher> timeLimitedMatcher(const icu::RegexPattern& pattern,
                                                      const icu::UnicodeString& input, std::int32_t timeLimit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status) || !matcher) return nullptr;
    matcher->setTimeLimit(timeLimit, status);
    if (U_FAILURE(status)) return nullptr;
    return matcher;
}

// ---- case-insensitive comparison ----

// Case-folded and canonically decomposed, so that case and canonically equivalent forms compare equal.
icu::UnicodeString comparable(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString s = unicode(text);
    if (U_FAILURE(status)) return s.foldCase();
    s = nfd->normalize(s, status);
    s.foldCase();
    icu::UnicodeString folded = nfd->normalize(s, status);
    return U_FAILURE(status) ? s : folded;
}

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

bool matchesWildcard(std::string_view text, std::string_view pattern) {
    const std::u32string t = codePoints(text);
    const std::u32string p = codePoints(pattern);
    // Greedy scan that backtracks only to the last "*": each "*" absorbs one more character per retry.
    std::size_t ti = 0, pi = 0;
    std::size_t starAt = std::u32string::npos, resumeAt = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == U'*') {
            starAt = pi++;
            resumeAt = ti;
        } else if (pi < p.size() && (p[pi] == U'?' || p[pi] == t[ti])) {
            ++pi;
            ++ti;
        } else if (starAt != std::u32string::npos) {
            pi = starAt + 1;
            ti = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*') ++pi;
    return pi == p.size();
}

RegexSearch searchRegex(std::string_view text, std::string_view pattern) {
    const auto compiled = compiledPattern(pattern);
    if (!compiled) return RegexSearch::invalidPattern;
    const icu::UnicodeString input = unicode(text);
    const auto matcher = timeLimitedMatcher(*compiled, input, kSearchTimeLimit);
    if (!matcher) return RegexSearch::noMatch;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(status);
    // U_REGEX_TIME_OUT (or a stack overflow) lands here as no match.
    return found && U_SUCCESS(status) ? RegexSearch::match : RegexSearch::noMatch;
}

std::optional<std::string> replacingRegexMatches(std::string_view text, std::string_view pattern,
                                                 std::string_view replacementTemplate) {
    const auto compiled = compiledPattern(pattern);
    if (!compiled) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    const auto matcher = timeLimitedMatcher(*compiled, input, replaceTimeLimit(text.size()));
    if (!matcher) return std::nullopt;
    // Not replaceAll: it searches without reporting a time-out and would hand back a half-done text as done.
    const icu::UnicodeString replacement = unicode(replacementTemplate);
    icu::UnicodeString replaced;
    UErrorCode status = U_ZERO_ERROR;
    while (matcher->find(status) && U_SUCCESS(status)) {
        matcher->appendReplacement(replaced, replacement, status);
        if (U_FAILURE(status)) return std::nullopt;
    }
    if (U_FAILURE(status)) return std::nullopt;
    matcher->appendTail(replaced);
    return utf8(replaced);
}

bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return false;
    return comparable(text).startsWith(comparable(prefix));
}

bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix) {
    if (suffix.empty()) return false;
    return comparable(text).endsWith(comparable(suffix));
}

bool containsCaseInsensitive(std::string_view text, std::string_view value) {
    if (value.empty()) return false;
    return comparable(text).indexOf(comparable(value)) >= 0;
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString s = unicode(text);
    s.toLower(icu::Locale::getRoot());
    return utf8(s);
}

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
    return utf8(unicode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

}  // namespace wirepath
