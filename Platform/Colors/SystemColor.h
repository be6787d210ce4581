#pragma once
// A colour of the system palette, known by its name ("systemOrangeColor", "labelColor", ...).
// Records and rows hand out names only; whatever draws them maps a name to pixels.

#include <string_view>

namespace colors {

struct SystemColor {
    std::string_view name;
    friend constexpr bool operator==(SystemColor a, SystemColor b) { return a.name == b.name; }
};

inline constexpr SystemColor label{"labelColor"};
inline constexpr SystemColor systemGray{"systemGrayColor"};
inline constexpr SystemColor systemGreen{"systemGreenColor"};
inline constexpr SystemColor systemYellow{"systemYellowColor"};
inline constexpr SystemColor systemOrange{"systemOrangeColor"};
inline constexpr SystemColor systemRed{"systemRedColor"};
inline constexpr SystemColor systemPurple{"systemPurpleColor"};
inline constexpr SystemColor systemBlue{"systemBlueColor"};
inline constexpr SystemColor systemCyan{"systemCyanColor"};

}  // namespace colors
