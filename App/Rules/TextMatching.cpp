#include "App/Rules/TextMatching.h"

#include "App/Model/Text.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace tarn::text {

namespace {

// ICU match-engine steps per search; a step is on the order of a millisecond or less, so a runaway
// pattern gives up after a fraction of a second.
constexpr std::int32_t regexTimeLimit = 200;

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

icu::UnicodeString decomposed(const icu::UnicodeString& s) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return s;
    icu::UnicodeString out = nfd->normalize(s, status);
    return U_SUCCESS(status) ? out : s;
}

// Case-folded and decomposed: the form in which case-insensitive, canonically equivalent texts are equal.
icu::UnicodeString searchKey(std::string_view utf8) {
    icu::UnicodeString s = unicode(utf8);
    s.foldCase(U_FOLD_CASE_DEFAULT);
    return decomposed(s);
}

// Whether a match ending at `end` ends on a whole character: a combining mark after it would make the
// matched letter a different, accented one.
bool endsOnWholeCharacter(const icu::UnicodeString& s, std::int32_t end) {
    return end >= s.length() || (U_GET_GC_MASK(s.char32At(end)) & U_GC_M_MASK) == 0;
}

// Whether the value occurs in the text (or, anchored, at its start) ending on a whole character.
bool findWhole(const icu::UnicodeString& text, const icu::UnicodeString& value, bool anchoredAtStart) {
    for (std::int32_t from = 0;;) {
        const std::int32_t at = anchoredAtStart ? (text.startsWith(value) ? 0 : -1) : text.indexOf(value, from);
        if (at < 0) return false;
        if (endsOnWholeCharacter(text, at + value.length())) return true;
        if (anchoredAtStart) return false;
        from = at + 1;
    }
}


// ASCII texts need neither folding beyond A to Z nor normalisation, and hold no combining marks: they are
// compared as they are (a filtered history tests every entry).
char foldASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalFoldedASCII(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldASCII(x) == foldASCII(y); });
}

std::vector<UChar32> codePoints(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString s = unicode(utf8);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(s, status);
        if (U_SUCCESS(status)) s = composed;
    }
    std::vector<UChar32> points;
    points.reserve(static_cast<std::size_t>(s.length()));
    for (std::int32_t i = 0; i < s.length(); i = s.moveIndex32(i, 1)) points.push_back(s.char32At(i));
    return points;
}

}  // namespace

bool equalsLowercased(std::string_view text, std::string_view value) {
    if (isASCII(text) && isASCII(value)) return equalFoldedASCII(text, value);
    icu::UnicodeString a = unicode(text);
    icu::UnicodeString b = unicode(value);
    a.toLower(icu::Locale::getRoot());
    b.toLower(icu::Locale::getRoot());
    return decomposed(a) == decomposed(b);
}

bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return false;
    if (isASCII(text) && isASCII(prefix)) return text.size() >= prefix.size() && equalFoldedASCII(text.substr(0, prefix.size()), prefix);
    return findWhole(searchKey(text), searchKey(prefix), true);
}

bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix) {
    if (suffix.empty()) return false;
    if (isASCII(text) && isASCII(suffix))
        return text.size() >= suffix.size() && equalFoldedASCII(text.substr(text.size() - suffix.size()), suffix);
    return searchKey(text).endsWith(searchKey(suffix));
}

bool containsCaseInsensitive(std::string_view text, std::string_view value) {
    if (value.empty()) return false;
    if (isASCII(text) && isASCII(value)) {
        std::string folded(value);
        for (char& c : folded) c = foldASCII(c);
        const char first = folded.front(), upperFirst = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
        for (std::size_t at = 0; at + folded.size() <= text.size(); ++at) {
            if (text[at] != first && text[at] != upperFirst) continue;
            std::size_t k = 1;
            while (k < folded.size() && foldASCII(text[at + k]) == folded[k]) ++k;
            if (k == folded.size()) return true;
        }
        return false;
    }
    return findWhole(searchKey(text), searchKey(value), false);
}

namespace {
template <class Text> bool matchesWildcardPoints(const Text& t, const Text& p) {
    // Greedy scan that, on a mismatch, lets the last "*" swallow one more character.
    std::size_t ti = 0, pi = 0;
    std::size_t starPi = p.size(), starTi = 0;
    while (ti < t.size()) {
        if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
            ++ti;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            starPi = pi++;
            starTi = ti;
        } else if (starPi != p.size()) {
            pi = starPi + 1;
            ti = ++starTi;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}
}  // namespace

bool matchesWildcard(std::string_view text, std::string_view pattern) {
    if (isASCII(text) && isASCII(pattern)) return matchesWildcardPoints(text, pattern);
    return matchesWildcardPoints(codePoints(text), codePoints(pattern));
}

RegexResult searchRegex(std::string_view text, std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    if (U_FAILURE(status) || !compiled) return RegexResult::invalidPattern;
    const icu::UnicodeString subject = unicode(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(subject, status));
    if (U_FAILURE(status) || !matcher) return RegexResult::invalidPattern;
    matcher->setTimeLimit(regexTimeLimit, status);
    const bool found = matcher->find(status);
    if (status == U_REGEX_TIME_OUT) return RegexResult::timedOut;
    if (U_FAILURE(status)) return RegexResult::noMatch;
    return found ? RegexResult::match : RegexResult::noMatch;
}

}  // namespace tarn::text
