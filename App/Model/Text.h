#pragma once
// Unicode text operations that the records' texts, lookups and sort orders share. Texts are UTF-8.

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>


namespace tarn {

// Whether every byte is below 0x80.
bool isASCII(std::string_view text);

// The full Unicode lower-case and upper-case mappings, not tied to a locale ("ß" upper-cases to "SS").
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);

// Bytes read as UTF-8, every invalid sequence replaced by U+FFFD.
std::string decodeUTF8Lossy(std::span<const std::uint8_t> bytes);
std::string decodeUTF8Lossy(std::string_view bytes);

// Comparison ignoring letter case (by case folding), code unit order otherwise.
std::weak_ordering compareCaseInsensitive(std::string_view a, std::string_view b);
// For a text of ASCII characters only: the text with its letters lowered, which orders byte by byte as the text
// orders with compareCaseInsensitive (what a sort computes once per text instead of once per comparison), and
// compares with compareCaseInsensitive to any other text as the text would. Nothing for other texts.
std::optional<std::string> caseInsensitiveASCIIKey(std::string_view text);
// Comparison in which runs of decimal digits compare by their numeric value ("10.0.0.9" before
// "10.0.0.10"); letter case counts, other characters compare by code point.
std::weak_ordering compareNumeric(std::string_view a, std::string_view b);

// The text split at every newline character (LF, CR, VT, FF, NEL, LS, PS; CR LF counts as two) and joined with
// single spaces.
std::string joiningLines(std::string_view text);

// A duration in seconds as whole milliseconds, truncated toward zero, and " ms" (0.0456 gives "45 ms").
std::string durationMillisecondsText(double seconds);

}  // namespace tarn
