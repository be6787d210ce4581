#include "Platform/Foundation/CompactText.h"

#include <limits>
#include <ostream>
#include <stdexcept>

#include "Platform/Foundation/Blocks.h"

namespace foundation {

namespace {
std::uint32_t sizeOf(std::string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("a text of over 4 GB");
    return static_cast<std::uint32_t>(text.size());
}
}  // namespace

void CompactText::hold(std::string_view text) {
    size_ = sizeOf(text);
    if (text.size() <= nearSize) {
        where_ = Where::near;
        // An empty view may have no bytes at all to copy from (an empty vector's data is null).
        if (!text.empty()) std::memcpy(near_, text.data(), text.size());
        if (text.size() < nearSize) near_[text.size()] = '\0';
        return;
    }
    char* bytes = new char[text.size()];
    std::memcpy(bytes, text.data(), text.size());
    far_ = bytes;
    where_ = Where::heap;
}

void CompactText::lend(Block& block, std::string_view text) {
    const std::uint32_t size = sizeOf(text);
    void* room = text.size() <= nearSize ? nullptr : block.take(text.size(), 1);
    if (!room) {
        *this = CompactText(text);
        return;
    }
    std::memcpy(room, text.data(), text.size());
    if (where_ == Where::heap) delete[] far_;
    far_ = static_cast<const char*>(room);
    size_ = size;
    where_ = Where::lent;
}

std::ostream& operator<<(std::ostream& stream, const CompactText& text) { return stream << text.view(); }

}  // namespace foundation
