#pragma once
// The app's named colours of the editor themes (its asset catalogue). A colour has one value, or a light and a
// dark value when one theme uses it in both appearances.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tarn {

struct ThemeColorAsset {
    std::string_view name;
    std::uint32_t light;  // 0xRRGGBB
    std::optional<std::uint32_t> dark;
};

std::span<const ThemeColorAsset> themeColorAssets();
// Defines them in the colour catalogue; the first call does, later ones return at once.
void defineThemeColors();

}  // namespace tarn
