#include "Platform/WebUI/TextOffsets.h"

namespace webui {

namespace {
// The length in bytes of the UTF-8 sequence that starts with this byte (1 for a stray continuation byte).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

// Code units of the browser's string for one sequence: characters past the basic plane take two.
std::size_t pageUnits(std::size_t length, bool secure) { return !secure && length == 4 ? 2 : 1; }
}  // namespace

std::size_t byteOffset(std::string_view text, std::size_t offset, bool secure) {
    std::size_t bytes = 0, units = 0;
    while (bytes < text.size() && units < offset) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[bytes]));
        if (bytes + length > text.size()) break;
        units += pageUnits(length, secure);
        bytes += length;
    }
    return bytes > text.size() ? text.size() : bytes;
}

std::size_t pageOffset(std::string_view text, std::size_t offset, bool secure) {
    std::size_t bytes = 0, units = 0;
    while (bytes < text.size() && bytes < offset) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(text[bytes]));
        units += pageUnits(length, secure);
        bytes += length;
    }
    return units;
}

}  // namespace webui
