#pragma once
// Text tests kept beside the models: wildcard and regular-expression matches, case-insensitive affixes,
// the stem of an exported body's file name, and access to a text by UTF-8 byte offsets.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The whole text matches the pattern, "*" standing for any run of characters (also none) and "?" for
// exactly one; letter case and diacritics count.
bool matchesWildcard(std::string_view text, std::string_view pattern);

// The ICU regular expression finds a match anywhere in the text. A pattern that does not compile, and a
// match that runs past the engine's time limit, give false.
bool matchesRegex(std::string_view text, std::string_view pattern);

// Anchored searches ignoring letter case but not diacritics; an empty affix is found nowhere.
bool hasCaseInsensitivePrefix(std::string_view text, std::string_view prefix);
bool hasCaseInsensitiveSuffix(std::string_view text, std::string_view suffix);

// The base name for a body exported from a URI: the last "/"-separated piece, its first run of letters and
// numbers; nothing when there is none.
std::optional<std::string> fileNameStem(std::string_view uri);

// The part of the text between two UTF-8 byte offsets, and its replacement. Offsets out of order or beyond
// the text throw std::out_of_range.
std::string bytesSubstring(std::string_view text, std::size_t lower, std::size_t upper);
void replaceBytes(std::string& text, std::size_t lower, std::size_t upper, std::string_view replacement);

}  // namespace tarn
