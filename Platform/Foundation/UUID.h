#pragma once
// A 128-bit identifier; its text form is upper-case hexadecimal with hyphens (8-4-4-4-12).

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A fresh random (version 4) identifier from the system's secure random source.
    UUID();
    explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // Accepts either case; anything but the 36-character hyphenated form gives nothing.
    static std::optional<UUID> fromString(std::string_view text);

    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    // Byte by byte, as the bytes compare; done a word at a time, since histories compare and hash them by the
    // hundred thousand.
    friend bool operator==(const UUID& a, const UUID& b) noexcept { return a.word(0) == b.word(0) && a.word(1) == b.word(1); }
    friend std::strong_ordering operator<=>(const UUID& a, const UUID& b) noexcept {
        if (const auto first = a.word(0) <=> b.word(0); first != 0) return first;
        return a.word(1) <=> b.word(1);
    }

private:
    // The bytes as two big-endian numbers, which order as the bytes do.
    std::uint64_t word(int half) const noexcept {
        std::uint64_t word;
        std::memcpy(&word, bytes_.data() + 8 * half, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }

    Bytes bytes_;
};

}  // namespace foundation

template <>
struct std::hash<foundation::UUID> {
    std::size_t operator()(const foundation::UUID& uuid) const noexcept;
};
