#pragma once
// The page edits text in the browser's units (UTF-16 code units); the layer keeps ranges in bytes of UTF-8.
// A secure field shows one mark per character, so its offsets count characters (code points).

#include <cstddef>
#include <string_view>

namespace webui {

// The byte offset of a page offset into the text (clamped to its end).
std::size_t byteOffset(std::string_view text, std::size_t pageOffset, bool secure = false);
// The page offset of a byte offset into the text.
std::size_t pageOffset(std::string_view text, std::size_t byteOffset, bool secure = false);

}  // namespace webui
