#pragma once
// A 128-bit identifier; its text form is upper-case hexadecimal with hyphens (8-4-4-4-12).

#include <array>
#include <compare>
#include <cstdint>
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

    friend auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_;
};

}  // namespace foundation

template <>
struct std::hash<foundation::UUID> {
    std::size_t operator()(const foundation::UUID& uuid) const noexcept;
};
