#include "App/Model/StringMatching.h"

#include "App/Model/Text.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace tarn {

namespace {
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::vector<UChar32> codePoints(std::string_view text) {
    const icu::UnicodeString u = unicode(text);
    std::vector<UChar32> out;
    out.reserve(static_cast<std::size_t>(u.length()));
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) out.push_back(u.char32At(i));
    return out;
}

// Steps of ICU's match engine before a search is abandoned (roughly a second of work).
constexpr int32_t kRegexTimeLimit = 1000;

void checkRange(std::string_view text, std::size_t lower, std::size_t upper) {
    if (lower > upper || upper > text.size())
        throw std::out_of_range("byte range " + std::to_string(lower) + "..<" + std::to_string(upper) +
                                " outside a text of " + std::to_string(text.size()) + " bytes");
}
}  // namespace

namespace {
template <class Text> bool matchesWildcardCharacters(const Text& t, const Text& p) {
    // Greedy matching that backtracks only to the last star: linear in practice, never exponential.
    std::size_t ti = 0, pi = 0;
    std::optional<std::size_t> star;
    std::size_t starText = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            starText = ti;
        } else if (star) {
            pi = *star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

}  // namespace

// ASCII texts are their own code points (host filters test every entry of a history).
bool matchesWildcard(std::string_view text, std::string_view pattern) {
    if (isASCII(text) && isASCII(pattern)) return matchesWildcardCharacters(text, pattern);
    return matchesWildcardCharacters(codePoints(text), codePoints(pattern));
}

bool matchesRegex(std::string_view text, std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    if (U_FAILURE(status)) return false;
    const icu::UnicodeString subject = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status)) return false;
    matcher->setTimeLimit(kRegexTimeLimit, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return false;
    return unicode(text).foldCase().startsWith(unicode(prefix).foldCase());
}

bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix) {
    if (suffix.empty()) return false;
    return unicode(text).foldCase().endsWith(unicode(suffix).foldCase());
}

std::optional<std::string> fileNameStem(std::string_view uri) {
    std::string_view last;
    std::size_t start = 0;
    while (start <= uri.size()) {
        const std::size_t end = std::min(uri.find('/', start), uri.size());
        if (end > start) last = uri.substr(start, end - start);
        start = end + 1;
    }
    if (last.empty()) return std::nullopt;
    const icu::UnicodeString piece = unicode(last);
    icu::UnicodeString run;
    for (int32_t i = 0; i < piece.length(); i = piece.moveIndex32(i, 1)) {
        const UChar32 c = piece.char32At(i);
        if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) run.append(c);
        else if (!run.isEmpty()) break;
    }
    if (run.isEmpty()) return std::nullopt;
    std::string out;
    run.toUTF8String(out);
    return out;
}

std::string bytesSubstring(std::string_view text, std::size_t lower, std::size_t upper) {
    checkRange(text, lower, upper);
    return std::string(text.substr(lower, upper - lower));
}

void replaceBytes(std::string& text, std::size_t lower, std::size_t upper, std::string_view replacement) {
    checkRange(text, lower, upper);
    text.replace(lower, upper - lower, replacement);
}

}  // namespace tarn
