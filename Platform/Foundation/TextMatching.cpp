#include "Platform/Foundation/TextMatching.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace foundation {

namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isASCII(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// ---- whole characters ----

// Whether the code point continues the character before it (a combining mark, a joiner, a Hangul vowel or
// final consonant), so that a match may neither begin nor end in front of it.
bool continuesCharacter(UChar32 c) {
    switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_EXTEND:
        case U_GCB_SPACING_MARK:
        case U_GCB_ZWJ:
        case U_GCB_V:
        case U_GCB_T: return true;
        default: return false;
    }
}

bool isCharacterBoundary(const icu::UnicodeString& s, std::int32_t at) {
    return at <= 0 || at >= s.length() || !continuesCharacter(s.char32At(at));
}

// ---- comparable forms ----

enum class Letters { lowered, folded, foldedTurkic };

// The text composed, with its letter case mapped, then decomposed: canonically equivalent texts give the same
// form whichever way they were written, and the case mapping sees "İ" as one letter (in Turkish it folds to
// "i"; decomposed first, its "I" would fold to "ı").
icu::UnicodeString comparable(std::string_view text, Letters letters) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString s = unicode(text);
    if (U_SUCCESS(status)) s = nfc->normalize(s, status);
    switch (letters) {
        case Letters::lowered: s.toLower(icu::Locale::getRoot()); break;
        case Letters::folded: s.foldCase(U_FOLD_CASE_DEFAULT); break;
        case Letters::foldedTurkic: s.foldCase(U_FOLD_CASE_EXCLUDE_SPECIAL_I); break;
    }
    if (U_FAILURE(status)) return s;
    icu::UnicodeString decomposed = nfd->normalize(s, status);
    return U_SUCCESS(status) ? decomposed : s;
}

// The locale's case folding: only Turkish and Azeri fold differently from the default.
Letters foldingOfCurrentLocale() {
    const std::string_view language = icu::Locale::getDefault().getLanguage();
    return language == "tr" || language == "az" ? Letters::foldedTurkic : Letters::folded;
}

// Whether `value` occurs in `text` on whole characters; anchored, only at the start.
bool findWhole(const icu::UnicodeString& text, const icu::UnicodeString& value, bool anchoredAtStart) {
    if (anchoredAtStart) return text.startsWith(value) && isCharacterBoundary(text, value.length());
    for (std::int32_t from = 0;;) {
        const std::int32_t at = text.indexOf(value, from);
        if (at < 0) return false;
        if (isCharacterBoundary(text, at) && isCharacterBoundary(text, at + value.length())) return true;
        from = at + 1;
    }
}

// ASCII texts need no normalisation, hold no marks and fold only A to Z: they are compared as they are (a
// filtered history tests every entry).
char foldASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalFoldedASCII(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldASCII(x) == foldASCII(y); });
}

bool containsFoldedASCII(std::string_view text, std::string_view value) {
    std::string folded(value);
    for (char& c : folded) c = foldASCII(c);
    const char first = folded.front();
    const char upperFirst = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    for (std::size_t at = 0; at + folded.size() <= text.size(); ++at) {
        if (text[at] != first && text[at] != upperFirst) continue;
        std::size_t k = 1;
        while (k < folded.size() && foldASCII(text[at + k]) == folded[k]) ++k;
        if (k == folded.size()) return true;
    }
    return false;
}

// ---- wildcard ----

// A text cut into whole characters of its decomposed form.
class Characters {
public:
    explicit Characters(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
        text_ = unicode(text);
        if (U_SUCCESS(status)) {
            icu::UnicodeString decomposed = nfd->normalize(text_, status);
            if (U_SUCCESS(status)) text_ = decomposed;
        }
        for (std::int32_t i = 0; i < text_.length(); i = text_.moveIndex32(i, 1))
            if (starts_.empty() || !continuesCharacter(text_.char32At(i))) starts_.push_back(i);
        starts_.push_back(text_.length());
    }
    std::size_t size() const { return starts_.size() - 1; }
    bool isStar(std::size_t i) const { return is(i, u'*'); }
    bool isAny(std::size_t i) const { return is(i, u'?'); }
    bool same(std::size_t i, const Characters& other, std::size_t j) const {
        return text_.compare(starts_[i], length(i), other.text_, other.starts_[j], other.length(j)) == 0;
    }

private:
    std::int32_t length(std::size_t i) const { return starts_[i + 1] - starts_[i]; }
    bool is(std::size_t i, char16_t c) const { return length(i) == 1 && text_.charAt(starts_[i]) == c; }
    icu::UnicodeString text_;
    std::vector<std::int32_t> starts_;
};

class ASCIICharacters {
public:
    explicit ASCIICharacters(std::string_view text) : text_(text) {}
    std::size_t size() const { return text_.size(); }
    bool isStar(std::size_t i) const { return text_[i] == '*'; }
    bool isAny(std::size_t i) const { return text_[i] == '?'; }
    bool same(std::size_t i, const ASCIICharacters& other, std::size_t j) const { return text_[i] == other.text_[j]; }

private:
    std::string_view text_;
};

// Greedy scan that, on a mismatch, lets the last "*" take one more character: never exponential.
template <class Text> bool matchesWildcardCharacters(const Text& t, const Text& p) {
    std::size_t ti = 0, pi = 0;
    std::optional<std::size_t> star;
    std::size_t starText = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p.isStar(pi)) {
            star = pi++;
            starText = ti;
        } else if (pi < p.size() && (p.isAny(pi) || p.same(pi, t, ti))) {
            ++ti;
            ++pi;
        } else if (star) {
            pi = *star + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p.isStar(pi)) ++pi;
    return pi == p.size();
}

// ---- regular expressions ----

// ICU counts its time limit in ticks of 10000 steps of its match engine (a fraction of a millisecond each). A
// search over a host, URI or header block gets a flat allowance that ordinary patterns never approach and that
// bounds a pathological one to tens of milliseconds; a replacement over a body gets about twenty steps per
// character on top, so that it scales with the body.
constexpr std::int32_t kSearchTimeLimit = 200;
constexpr std::size_t kReplaceCharactersPerTick = 500;

std::int32_t replaceTimeLimit(std::size_t textLength) {
    return kSearchTimeLimit +
           static_cast<std::int32_t>(std::min<std::size_t>(textLength / kReplaceCharactersPerTick, 1'000'000));
}

std::unique_ptr<icu::RegexPattern> compiled(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    std::unique_ptr<icu::RegexPattern> out(icu::RegexPattern::compile(unicode(pattern), 0, parseError, status));
    if (U_FAILURE(status)) out.reset();
    return out;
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

}  // namespace

bool equalsLowercased(std::string_view text, std::string_view value) {
    if (isASCII(text) && isASCII(value)) return equalFoldedASCII(text, value);
    return comparable(text, Letters::lowered) == comparable(value, Letters::lowered);
}

bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix) {
    if (prefix.empty()) return false;
    if (isASCII(text) && isASCII(prefix))
        return text.size() >= prefix.size() && equalFoldedASCII(text.substr(0, prefix.size()), prefix);
    return findWhole(comparable(text, Letters::folded), comparable(prefix, Letters::folded), true);
}

bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix) {
    if (suffix.empty()) return false;
    if (isASCII(text) && isASCII(suffix))
        return text.size() >= suffix.size() && equalFoldedASCII(text.substr(text.size() - suffix.size()), suffix);
    const icu::UnicodeString t = comparable(text, Letters::folded);
    const icu::UnicodeString s = comparable(suffix, Letters::folded);
    return t.endsWith(s) && isCharacterBoundary(t, t.length() - s.length());
}

bool containsCaseInsensitive(std::string_view text, std::string_view value) {
    if (value.empty()) return false;
    // Among ASCII letters the locales differ only on "I", so a value without an "i" needs no locale (asking for
    // it takes a lock, and a search asks once per part of every entry).
    const bool ascii = isASCII(text) && isASCII(value);
    if (ascii && value.find_first_of("iI") == std::string_view::npos) return containsFoldedASCII(text, value);
    const Letters letters = foldingOfCurrentLocale();
    if (ascii && letters == Letters::folded) return containsFoldedASCII(text, value);
    return findWhole(comparable(text, letters), comparable(value, letters), false);
}

bool matchesWildcard(std::string_view text, std::string_view pattern) {
    if (isASCII(text) && isASCII(pattern))
        return matchesWildcardCharacters(ASCIICharacters(text), ASCIICharacters(pattern));
    return matchesWildcardCharacters(Characters(text), Characters(pattern));
}

RegexSearch searchRegex(std::string_view text, std::string_view pattern) {
    const auto expression = compiled(pattern);
    if (!expression) return RegexSearch::invalidPattern;
    const icu::UnicodeString input = unicode(text);
    const auto matcher = timeLimitedMatcher(*expression, input, kSearchTimeLimit);
    if (!matcher) return RegexSearch::timedOut;
    UErrorCode status = U_ZERO_ERROR;
    const bool found = matcher->find(status);
    // U_REGEX_TIME_OUT, or ICU's backtracking stack running full: the text was not searched through.
    if (U_FAILURE(status)) return RegexSearch::timedOut;
    return found ? RegexSearch::match : RegexSearch::noMatch;
}

std::optional<std::string> replacingRegexMatches(std::string_view text, std::string_view pattern,
                                                 std::string_view replacementTemplate) {
    const auto expression = compiled(pattern);
    if (!expression) return std::nullopt;
    const icu::UnicodeString input = unicode(text);
    const auto matcher = timeLimitedMatcher(*expression, input, replaceTimeLimit(text.size()));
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

}  // namespace foundation
