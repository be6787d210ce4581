#pragma once
// Text operations kept beside the models: the stem of an exported body's file name, and access to a text by
// UTF-8 byte offsets. The wildcard, regular-expression and case-insensitive affix tests are the ones every
// filter and rule uses, in Platform/Foundation/TextMatching.h.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarn {

// The base name for a body exported from a URI: the last "/"-separated piece, its first run of letters and
// numbers; nothing when there is none.
std::optional<std::string> fileNameStem(std::string_view uri);

// The part of the text between two UTF-8 byte offsets, and its replacement. Offsets out of order or beyond
// the text throw std::out_of_range.
std::string bytesSubstring(std::string_view text, std::size_t lower, std::size_t upper);
void replaceBytes(std::string& text, std::size_t lower, std::size_t upper, std::string_view replacement);

}  // namespace tarn
