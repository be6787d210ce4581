#pragma once
// The comparisons a user's text, pattern or regular expression is tested with, wherever it is applied: the
// history filter, the app's filter and match-and-replace rules, and the engine's rules, host lists and body
// replacements. One pattern must select the same traffic in all of them, so they all test with these.
//
// Texts are UTF-8; an ill-formed sequence reads as U+FFFD. Nothing is kept between calls: each regular
// expression is compiled at the call. Safe on any thread.
//
// Accents. The case-insensitive searches and the wildcard compare decomposed texts (canonical decomposition), so
// "é" written as one character and "e" followed by a combining acute accent are the same text. A match must
// begin and end on whole characters: "cafe" is not a prefix of "café", and "?" stands for all of "é", whichever
// way it is written. (A character here is a code point with the marks and conjoining jamo that continue it.)
//
// Letter case, per comparison:
//   equalsLowercased          the full Unicode lower-case mapping, no locale: "STRASSE" equals "strasse", not
//                             "Straße";
//   hasCaseInsensitivePrefix, the full case folding, no locale: "STRASSE" is a prefix of "Straße";
//   hasCaseInsensitiveSuffix
//   containsCaseInsensitive   the full case folding under the current locale (ICU's default): in Turkish and
//                             Azeri "I" is the capital of "ı" and "İ" that of "i";
//   matchesWildcard,          case-sensitive.
//   searchRegex

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

bool equalsLowercased(std::string_view text, std::string_view value);

// An empty affix or value is found nowhere.
bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix);
bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix);
bool containsCaseInsensitive(std::string_view text, std::string_view value);

// The whole text against the pattern: "*" is any run of characters (none included), "?" exactly one character,
// every other character stands for itself (a backslash and brackets too). Takes time proportional to text
// times pattern at worst; no regular expression is built from the pattern.
bool matchesWildcard(std::string_view text, std::string_view pattern);

// A search of the ICU regular expression anywhere in the text, with no options: case-sensitive, "." stops at
// line terminators, "^" and "$" only at the ends of the whole text. Each search has a time limit, so a pattern
// that backtracks without end gives up instead of stalling its caller; a search that gave up is `timedOut`.
enum class RegexSearch { match, noMatch, invalidPattern, timedOut };
RegexSearch searchRegex(std::string_view text, std::string_view pattern);

// The two answers a rule draws from a search. A search that gave up is neither: it never reads as a match,
// not even as the match of "does not match" (a notRegex rule), since the text was not searched through.
inline bool matchesRegex(std::string_view text, std::string_view pattern) {
    return searchRegex(text, pattern) == RegexSearch::match;
}
// The pattern does not compile, or it compiles and matches nowhere in the text.
inline bool missesRegex(std::string_view text, std::string_view pattern) {
    const RegexSearch search = searchRegex(text, pattern);
    return search == RegexSearch::noMatch || search == RegexSearch::invalidPattern;
}

// Every match of `pattern` replaced by the ICU replacement template (groups as "$1"). Nothing when the pattern
// does not compile, the template is malformed or the replacement runs past its time limit, which grows with
// the text so that an ordinary replacement over a large body completes.
std::optional<std::string> replacingRegexMatches(std::string_view text, std::string_view pattern,
                                                 std::string_view replacementTemplate);

// The test of a text by a rule's position, for the app's filter rules and the engine's rules alike: any
// enumeration with the ten cases equal, notEqual, prefix, suffix, contain, notContain, wildcard, notWildcard,
// regex and notRegex. Each negated position is the negation of its partner, except that a regular-expression
// search that gave up satisfies neither regex nor notRegex.
template <class Position> bool matchesAt(Position position, std::string_view text, std::string_view value) {
    switch (position) {
        case Position::equal: return equalsLowercased(text, value);
        case Position::notEqual: return !equalsLowercased(text, value);
        case Position::prefix: return hasCaseInsensitivePrefix(text, value);
        case Position::suffix: return hasCaseInsensitiveSuffix(text, value);
        case Position::contain: return containsCaseInsensitive(text, value);
        case Position::notContain: return !containsCaseInsensitive(text, value);
        case Position::wildcard: return matchesWildcard(text, value);
        case Position::notWildcard: return !matchesWildcard(text, value);
        case Position::regex: return matchesRegex(text, value);
        case Position::notRegex: return missesRegex(text, value);
    }
    return false;
}

}  // namespace foundation
