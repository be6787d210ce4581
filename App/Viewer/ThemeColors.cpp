#include "App/Viewer/ThemeColors.h"

#include <array>
#include <mutex>
#include <string>

#include "Platform/UI/Appearance.h"

namespace tarn {

namespace {

constexpr std::array kAssets = std::to_array<ThemeColorAsset>({
    {"XcodeBlue", 0x0F68A0, {}},
    {"XcodeBlueDark", 0x1C00CF, {}},
    {"XcodeBlueLight", 0x4EB0CC, {}},
    {"XcodeBrownLight", 0xFD8F3F, {}},
    {"XcodeGreen", 0x326D74, {}},
    {"XcodeGreenLight", 0x67B7A4, {}},
    {"XcodeMagenta", 0xAD3DA4, {}},
    {"XcodeOrange", 0xFC6A5D, {}},
    {"XcodePink", 0xFC5FA3, {}},
    {"XcodePurple", 0x9B2393, {}},
    {"XcodePurpleBright", 0xA167E6, {}},
    {"XcodePurpleDark", 0x6C36A9, {}},
    {"XcodeRed", 0xC41A16, {}},
    {"XcodeYellow", 0xD0BF69, {}},

    {"VSCodeAttribute", 0xE50000, {}},
    {"VSCodeAttributeDark", 0x9CDCFE, {}},
    {"VSCodeComment", 0x008000, {}},
    {"VSCodeCommentDark", 0x6A9955, {}},
    {"VSCodeConstant", 0x0070C1, {}},
    {"VSCodeConstantDark", 0x4FC1FF, {}},
    {"VSCodeFunction", 0x795E26, {}},
    {"VSCodeFunctionDark", 0xDCDCAA, {}},
    {"VSCodeKeyword", 0xAF00DB, {}},
    {"VSCodeKeywordDark", 0xC586C0, {}},
    {"VSCodeNumeric", 0x098658, {}},
    {"VSCodeNumericDark", 0xB5CEA8, {}},
    {"VSCodeOperator", 0x000000, {}},
    {"VSCodeOperatorDark", 0xD4D4D4, {}},
    {"VSCodeProperty", 0x0451A5, {}},
    {"VSCodePropertyDark", 0x9CDCFE, {}},
    {"VSCodePunctuation", 0x000000, {}},
    {"VSCodePunctuationDark", 0xD4D4D4, {}},
    {"VSCodeString", 0xA31515, {}},
    {"VSCodeStringDark", 0xCE9178, {}},
    {"VSCodeTag", 0x800000, {}},
    {"VSCodeTagDark", 0x569CD6, {}},
    {"VSCodeVariable", 0x001080, {}},
    {"VSCodeVariableDark", 0x9CDCFE, {}},

    {"TomorrowAttribute", 0xEAB700, {}},
    {"TomorrowAttributeDark", 0xF0C674, {}},
    {"TomorrowBackground", 0xFFFFFF, {}},
    {"TomorrowBackgroundDark", 0x1D1F21, {}},
    {"TomorrowComment", 0x8E908C, {}},
    {"TomorrowCommentDark", 0x969896, {}},
    {"TomorrowConstant", 0xF5871F, {}},
    {"TomorrowConstantDark", 0xDE935F, {}},
    {"TomorrowFunction", 0x4271AE, {}},
    {"TomorrowFunctionDark", 0x81A2BE, {}},
    {"TomorrowHighlight", 0xEFEFEF, {}},
    {"TomorrowHighlightDark", 0x282A2E, {}},
    {"TomorrowKeyword", 0x8959A8, {}},
    {"TomorrowKeywordDark", 0xB294BB, {}},
    {"TomorrowNumeric", 0xF5871F, {}},
    {"TomorrowNumericDark", 0xDE935F, {}},
    {"TomorrowOperator", 0x3E999F, {}},
    {"TomorrowOperatorDark", 0x8ABEB7, {}},
    {"TomorrowProperty", 0xC82829, {}},
    {"TomorrowPropertyDark", 0xCC6666, {}},
    {"TomorrowPunctuation", 0x4D4D4C, {}},
    {"TomorrowPunctuationDark", 0xC5C8C6, {}},
    {"TomorrowSelection", 0xD6D6D6, {}},
    {"TomorrowSelectionDark", 0x373B41, {}},
    {"TomorrowString", 0x718C00, {}},
    {"TomorrowStringDark", 0xB5BD68, {}},
    {"TomorrowTag", 0xC82829, {}},
    {"TomorrowTagDark", 0xCC6666, {}},
    {"TomorrowVariable", 0xC82829, {}},
    {"TomorrowVariableDark", 0xCC6666, {}},

    {"SolarizedAttribute", 0xB58900, {}},
    {"SolarizedAttributeDark", 0xB58900, {}},
    {"SolarizedBackground", 0xFDF6E3, {}},
    {"SolarizedBackgroundDark", 0x002B36, {}},
    {"SolarizedComment", 0x93A1A1, {}},
    {"SolarizedCommentDark", 0x586E75, {}},
    {"SolarizedConstant", 0xCB4B16, {}},
    {"SolarizedConstantDark", 0xCB4B16, {}},
    {"SolarizedFunction", 0x268BD2, {}},
    {"SolarizedFunctionDark", 0x268BD2, {}},
    {"SolarizedKeyword", 0x859900, {}},
    {"SolarizedKeywordDark", 0x859900, {}},
    {"SolarizedNumeric", 0xD33682, {}},
    {"SolarizedNumericDark", 0xD33682, {}},
    {"SolarizedOperator", 0x657B83, {}},
    {"SolarizedOperatorDark", 0x839496, {}},
    {"SolarizedProperty", 0xB58900, {}},
    {"SolarizedPropertyDark", 0xB58900, {}},
    {"SolarizedPunctuation", 0x657B83, {}},
    {"SolarizedPunctuationDark", 0x839496, {}},
    {"SolarizedString", 0x2AA198, {}},
    {"SolarizedStringDark", 0x2AA198, {}},
    {"SolarizedTag", 0x268BD2, {}},
    {"SolarizedTagDark", 0x268BD2, {}},
    {"SolarizedVariable", 0x268BD2, {}},
    {"SolarizedVariableDark", 0x6C71C4, {}},

    // The red theme serves both appearances.
    {"RedAttribute", 0xBA4A00, 0xEDBB99},
    {"RedBackground", 0xFFF5F4, 0x2B0B0B},
    {"RedComment", 0xA0726D, 0xA98580},
    {"RedConstant", 0xCA6F1E, 0xF0B27A},
    {"RedFunction", 0xA93226, 0xF1948A},
    {"RedHighlight", 0xFCE4E1, 0x3D1414},
    {"RedKeyword", 0xC0392B, 0xFF6B5E},
    {"RedLineNumber", 0xB0736E, 0x9C5A55},
    {"RedNumeric", 0xD35400, 0xF5B041},
    {"RedOperator", 0x7B241C, 0xE6B0AA},
    {"RedProperty", 0xB03A2E, 0xEC7063},
    {"RedPunctuation", 0x3B0A0A, 0xF2D7D5},
    {"RedSelection", 0xF5C6C0, 0x5A1E1E},
    {"RedString", 0x943126, 0xF8C471},
    {"RedTag", 0x78281F, 0xE74C3C},
    {"RedVariable", 0x922B21, 0xF5B7B1},
});

}  // namespace

std::span<const ThemeColorAsset> themeColorAssets() { return kAssets; }

void defineThemeColors() {
    static std::once_flag defined;
    std::call_once(defined, [] {
        const auto rgba = [](std::uint32_t value) {
            return ui::RGBA{((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, 1};
        };
        auto& catalog = ui::ColorCatalog::shared();
        for (const ThemeColorAsset& asset : kAssets) {
            std::optional<ui::RGBA> dark;
            if (asset.dark) dark = rgba(*asset.dark);
            catalog.define(std::string(asset.name), rgba(asset.light), dark);
        }
    });
}

}  // namespace tarn
