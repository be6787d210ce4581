#pragma once
// The text comparisons behind filter rules and host patterns.
// Texts are UTF-8; invalid sequences count as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::text {

// Equal after the full Unicode lower-case mapping (no locale), canonically equivalent sequences being equal.
bool equalsLowercased(std::string_view text, std::string_view value);

// Case-insensitive searches; canonically equivalent sequences match. An empty value is found nowhere.
bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix);
bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix);
bool containsCaseInsensitive(std::string_view text, std::string_view value);

// The whole text matches the pattern: "*" any run of characters (also none), "?" exactly one character;
// everything else literal, case- and diacritic-sensitive. Runs in O(text × pattern) at worst; no regular
// expression is ever built from the pattern.
bool matchesWildcard(std::string_view text, std::string_view pattern);

enum class RegexResult { match, noMatch, invalidPattern, timedOut };

// Searches the ICU regular expression anywhere in the text (no options). Each search is bounded by the ICU
// match-engine time limit, so a pathological pattern gives up instead of stalling its caller.
RegexResult searchRegex(std::string_view text, std::string_view pattern);

}  // namespace tarn::text
