#include "App/Viewer/EditorTheme.h"

#include <array>
#include <stdexcept>
#include <string>

#include "App/Viewer/ThemeColors.h"
#include "GrammarDeck/HighlightName.h"

namespace tarn {

// A colour by name: a system colour, or one of the app's named colours.
struct ColorName {
    std::string_view name;
    bool isAsset;
};

namespace {
constexpr ColorName sys(std::string_view name) { return {name, false}; }
constexpr ColorName asset(std::string_view name) { return {name, true}; }

constexpr std::size_t kHighlightNameCount = 22;
}  // namespace

struct ThemePalette {
    ColorName text, background, gutterBackground, gutterHairline, lineNumber, selectedLineBackground,
        selectedLinesLineNumber, selectedLinesGutterBackground, invisibleCharacters, pageGuideHairline,
        pageGuideBackground, markedTextBackground;
    // By highlight name, in the order of HighlightName; none leaves the text colour.
    std::array<std::optional<ColorName>, kHighlightNameCount> highlights;
    bool boldKeywords, italicComments, italicVariables;
    bool hasFixedLineNumberFont;
};

namespace {

constexpr ColorName kLabel = sys("labelColor");
constexpr ColorName kSecondaryLabel = sys("secondaryLabelColor");
constexpr ColorName kTertiaryFill = sys("tertiarySystemFillColor");
constexpr ColorName kOpaqueSeparator = sys("opaqueSeparatorColor");
constexpr ColorName kSeparator = sys("separatorColor");

// The stored colours shared by the Xcode, VS Code and Monochrome themes.
constexpr ThemePalette systemBase() {
    return {kLabel, sys("systemBackgroundColor"), sys("secondarySystemBackgroundColor"), kOpaqueSeparator,
            kSecondaryLabel, kTertiaryFill, kLabel, kTertiaryFill, kSecondaryLabel, kSeparator, kTertiaryFill,
            kTertiaryFill, {}, false, false, false, false};
}

// A theme whose text, background and highlight colours carry its own names.
constexpr ThemePalette namedBase(ColorName text, ColorName background, ColorName selectedLine,
                                 ColorName markedText) {
    return {text, background, background, kOpaqueSeparator, kSecondaryLabel, selectedLine, kLabel, kTertiaryFill,
            kSecondaryLabel, kSeparator, kTertiaryFill, markedText, {}, false, false, false, false};
}

// The colours by highlight name, given in the order of HighlightName: comment, function, keyword, number,
// operator, variable, property, punctuation, string, string.special.key, httpMethod, httpPathComponent, httpHash,
// httpStatus, httpVersion, httpQueryName, httpQueryValue, httpHeaderName, httpHeaderValue, tag, constant,
// attribute.
constexpr ThemePalette withHighlights(ThemePalette palette, std::array<ColorName, kHighlightNameCount> colors,
                                      bool boldKeywords, bool italicComments = false, bool italicVariables = false) {
    for (std::size_t i = 0; i < kHighlightNameCount; ++i) palette.highlights[i] = colors[i];
    palette.boldKeywords = boldKeywords;
    palette.italicComments = italicComments;
    palette.italicVariables = italicVariables;
    return palette;
}

constexpr ThemePalette kXcode = withHighlights(
    systemBase(),
    {kSecondaryLabel, asset("XcodeBlue"), asset("XcodePurple"), asset("XcodeBlueDark"), kLabel, asset("XcodeGreen"),
     asset("XcodeGreen"), kLabel, asset("XcodeRed"), asset("XcodeGreen"), asset("XcodeBlueDark"),
     asset("XcodeMagenta"), kSecondaryLabel, asset("XcodeBlueDark"), asset("XcodePurpleDark"), asset("XcodeGreen"),
     asset("XcodeRed"), asset("XcodeBlue"), asset("XcodePurple"), asset("XcodePurple"), asset("XcodeBlueDark"),
     asset("XcodeBlue")},
    true);

constexpr ThemePalette kXcodeDark = withHighlights(
    systemBase(),
    {kSecondaryLabel, asset("XcodeBlueLight"), asset("XcodePink"), asset("XcodeYellow"), kLabel,
     asset("XcodeGreenLight"), asset("XcodeGreenLight"), kLabel, asset("XcodeOrange"), asset("XcodeGreenLight"),
     asset("XcodeYellow"), asset("XcodePink"), kSecondaryLabel, asset("XcodeYellow"), asset("XcodeBrownLight"),
     asset("XcodeGreenLight"), asset("XcodeOrange"), asset("XcodeBlueLight"), asset("XcodePurpleBright"),
     asset("XcodePurpleBright"), asset("XcodeYellow"), asset("XcodeBlueLight")},
    true);

constexpr ThemePalette kVSCode = withHighlights(
    systemBase(),
    {asset("VSCodeComment"), asset("VSCodeFunction"), asset("VSCodeKeyword"), asset("VSCodeNumeric"),
     asset("VSCodeOperator"), asset("VSCodeVariable"), asset("VSCodeProperty"), asset("VSCodePunctuation"),
     asset("VSCodeString"), asset("VSCodeProperty"), asset("VSCodeConstant"), asset("VSCodeComment"),
     asset("VSCodeNumeric"), asset("VSCodeConstant"), asset("VSCodeVariable"), asset("VSCodeProperty"),
     asset("VSCodeString"), asset("VSCodeProperty"), asset("VSCodeVariable"), asset("VSCodeTag"),
     asset("VSCodeConstant"), asset("VSCodeAttribute")},
    false);

constexpr ThemePalette kVSCodeDark = withHighlights(
    systemBase(),
    {asset("VSCodeCommentDark"), asset("VSCodeFunctionDark"), asset("VSCodeKeywordDark"), asset("VSCodeNumericDark"),
     asset("VSCodeOperatorDark"), asset("VSCodeVariableDark"), asset("VSCodePropertyDark"),
     asset("VSCodePunctuationDark"), asset("VSCodeStringDark"), asset("VSCodeOperatorDark"),
     asset("VSCodeNumericDark"), asset("VSCodeFunctionDark"), asset("VSCodeCommentDark"), asset("VSCodeNumericDark"),
     asset("VSCodeConstantDark"), asset("VSCodePropertyDark"), asset("VSCodeStringDark"), asset("VSCodePropertyDark"),
     asset("VSCodeKeywordDark"), asset("VSCodeTagDark"), asset("VSCodeConstantDark"), asset("VSCodeAttributeDark")},
    false);

constexpr ThemePalette kTomorrow = withHighlights(
    namedBase(asset("TomorrowPunctuation"), asset("TomorrowBackground"), asset("TomorrowHighlight"),
              asset("TomorrowSelection")),
    {asset("TomorrowComment"), asset("TomorrowFunction"), asset("TomorrowKeyword"), asset("TomorrowNumeric"),
     asset("TomorrowOperator"), asset("TomorrowVariable"), asset("TomorrowProperty"), asset("TomorrowPunctuation"),
     asset("TomorrowString"), asset("TomorrowProperty"), asset("TomorrowNumeric"), asset("TomorrowKeyword"),
     asset("TomorrowComment"), asset("TomorrowKeyword"), asset("TomorrowComment"), asset("TomorrowProperty"),
     asset("TomorrowString"), asset("TomorrowVariable"), asset("TomorrowFunction"), asset("TomorrowTag"),
     asset("TomorrowConstant"), asset("TomorrowAttribute")},
    true);

constexpr ThemePalette kTomorrowDark = withHighlights(
    namedBase(asset("TomorrowPunctuationDark"), asset("TomorrowBackgroundDark"), asset("TomorrowHighlightDark"),
              asset("TomorrowSelectionDark")),
    {asset("TomorrowCommentDark"), asset("TomorrowFunctionDark"), asset("TomorrowKeywordDark"),
     asset("TomorrowNumericDark"), asset("TomorrowOperatorDark"), asset("TomorrowVariableDark"),
     asset("TomorrowPropertyDark"), asset("TomorrowPunctuationDark"), asset("TomorrowStringDark"),
     asset("TomorrowPropertyDark"), asset("TomorrowPropertyDark"), asset("TomorrowKeywordDark"),
     asset("TomorrowCommentDark"), asset("TomorrowKeywordDark"), asset("TomorrowCommentDark"),
     asset("TomorrowPropertyDark"), asset("TomorrowStringDark"), asset("TomorrowVariableDark"),
     asset("TomorrowFunctionDark"), asset("TomorrowTagDark"), asset("TomorrowConstantDark"),
     asset("TomorrowAttributeDark")},
    true);

constexpr ThemePalette kSolarized = withHighlights(
    namedBase(asset("SolarizedPunctuation"), asset("SolarizedBackground"), kTertiaryFill, kTertiaryFill),
    {asset("SolarizedComment"), asset("SolarizedFunction"), asset("SolarizedKeyword"), asset("SolarizedNumeric"),
     asset("SolarizedOperator"), asset("SolarizedVariable"), asset("SolarizedProperty"),
     asset("SolarizedPunctuation"), asset("SolarizedString"), asset("SolarizedProperty"), asset("SolarizedConstant"),
     asset("SolarizedNumeric"), asset("SolarizedComment"), asset("SolarizedKeyword"), asset("SolarizedComment"),
     asset("SolarizedProperty"), asset("SolarizedString"), asset("SolarizedVariable"), asset("SolarizedString"),
     asset("SolarizedTag"), asset("SolarizedConstant"), asset("SolarizedAttribute")},
    true, true);

constexpr ThemePalette kSolarizedDark = withHighlights(
    namedBase(asset("SolarizedPunctuationDark"), asset("SolarizedBackgroundDark"), kTertiaryFill, kTertiaryFill),
    {asset("SolarizedCommentDark"), asset("SolarizedFunctionDark"), asset("SolarizedKeywordDark"),
     asset("SolarizedNumericDark"), asset("SolarizedOperatorDark"), asset("SolarizedVariableDark"),
     asset("SolarizedPropertyDark"), asset("SolarizedPunctuationDark"), asset("SolarizedStringDark"),
     asset("SolarizedPropertyDark"), asset("SolarizedConstantDark"), asset("SolarizedNumericDark"),
     asset("SolarizedCommentDark"), asset("SolarizedKeywordDark"), asset("SolarizedCommentDark"),
     asset("SolarizedPropertyDark"), asset("SolarizedStringDark"), asset("SolarizedVariableDark"),
     asset("SolarizedStringDark"), asset("SolarizedTagDark"), asset("SolarizedConstantDark"),
     asset("SolarizedAttributeDark")},
    true, true);

constexpr ThemePalette redBase() {
    ThemePalette palette = namedBase(asset("RedPunctuation"), asset("RedBackground"), asset("RedHighlight"),
                                     asset("RedSelection"));
    palette.gutterHairline = asset("RedKeyword");
    palette.lineNumber = asset("RedLineNumber");
    return palette;
}

constexpr ThemePalette kRed = withHighlights(
    redBase(),
    {asset("RedComment"), asset("RedFunction"), asset("RedKeyword"), asset("RedNumeric"), asset("RedOperator"),
     asset("RedVariable"), asset("RedProperty"), asset("RedPunctuation"), asset("RedString"), asset("RedProperty"),
     asset("RedProperty"), asset("RedKeyword"), asset("RedString"), asset("RedKeyword"), asset("RedString"),
     asset("RedProperty"), asset("RedComment"), asset("RedVariable"), asset("RedFunction"), asset("RedTag"),
     asset("RedConstant"), asset("RedAttribute")},
    true, true, true);

constexpr ThemePalette monochromeBase() {
    ThemePalette palette = systemBase();
    palette.boldKeywords = true;
    palette.hasFixedLineNumberFont = true;
    return palette;
}
constexpr ThemePalette kMonochrome = monochromeBase();

ui::Color color(const ColorName& name) {
    return name.isAsset ? ui::Color::named(std::string(name.name)) : ui::Color(std::string(name.name));
}

bool hasAsset(std::string_view name) {
    defineThemeColors();
    return ui::ColorCatalog::shared().contains(std::string(name));
}

ui::Color storedColor(const ColorName& name) {
    if (name.isAsset && !hasAsset(name.name))
        throw std::logic_error("The app has no colour named " + std::string(name.name) + ".");
    return color(name);
}

}  // namespace

EditorTheme::EditorTheme(const ThemePalette& palette, ui::Font font)
    : font(font),
      textColor(storedColor(palette.text)),
      backgroundColor(storedColor(palette.background)),
      gutterBackgroundColor(storedColor(palette.gutterBackground)),
      gutterHairlineColor(storedColor(palette.gutterHairline)),
      lineNumberFont(palette.hasFixedLineNumberFont ? ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)
                                                    : font),
      lineNumberColor(storedColor(palette.lineNumber)),
      selectedLineBackgroundColor(storedColor(palette.selectedLineBackground)),
      selectedLinesLineNumberColor(storedColor(palette.selectedLinesLineNumber)),
      selectedLinesGutterBackgroundColor(storedColor(palette.selectedLinesGutterBackground)),
      invisibleCharactersColor(storedColor(palette.invisibleCharacters)),
      pageGuideHairlineColor(storedColor(palette.pageGuideHairline)),
      pageGuideBackgroundColor(storedColor(palette.pageGuideBackground)),
      markedTextBackgroundColor(storedColor(palette.markedTextBackground)),
      palette_(palette) {}

std::optional<ui::Color> EditorTheme::color(std::string_view captureName) const {
    const auto highlight = highlightName(captureName);
    if (!highlight) return std::nullopt;
    const auto& name = palette_.highlights[static_cast<std::size_t>(*highlight)];
    if (!name || (name->isAsset && !hasAsset(name->name))) return std::nullopt;
    return tarn::color(*name);
}

FontTraits EditorTheme::fontTraits(std::string_view captureName) const {
    const auto highlight = highlightName(captureName);
    if (!highlight) return {};
    switch (*highlight) {
        case HighlightName::keyword: return {.bold = palette_.boldKeywords, .italic = false};
        case HighlightName::comment: return {.bold = false, .italic = palette_.italicComments};
        case HighlightName::variable: return {.bold = false, .italic = palette_.italicVariables};
        default: return {};
    }
}

XcodeTheme::XcodeTheme(ui::Font font) : EditorTheme(kXcode, font) {}
XcodeThemeDark::XcodeThemeDark(ui::Font font) : EditorTheme(kXcodeDark, font) {}
VSCodeTheme::VSCodeTheme(ui::Font font) : EditorTheme(kVSCode, font) {}
VSCodeThemeDark::VSCodeThemeDark(ui::Font font) : EditorTheme(kVSCodeDark, font) {}
TomorrowTheme::TomorrowTheme(ui::Font font) : EditorTheme(kTomorrow, font) {}
TomorrowThemeDark::TomorrowThemeDark(ui::Font font) : EditorTheme(kTomorrowDark, font) {}
SolarizedTheme::SolarizedTheme(ui::Font font) : EditorTheme(kSolarized, font) {}
SolarizedThemeDark::SolarizedThemeDark(ui::Font font) : EditorTheme(kSolarizedDark, font) {}
RedTheme::RedTheme(ui::Font font) : EditorTheme(kRed, font) {}
MonochromeTheme::MonochromeTheme(ui::Font font) : EditorTheme(kMonochrome, font) {}

std::shared_ptr<const EditorTheme> makeEditorTheme(EditorThemeKind kind, bool isDark, ui::Font font) {
    switch (kind) {
        case EditorThemeKind::xcode:
            if (isDark) return std::make_shared<XcodeThemeDark>(font);
            return std::make_shared<XcodeTheme>(font);
        case EditorThemeKind::vsCode:
            if (isDark) return std::make_shared<VSCodeThemeDark>(font);
            return std::make_shared<VSCodeTheme>(font);
        case EditorThemeKind::tomorrow:
            if (isDark) return std::make_shared<TomorrowThemeDark>(font);
            return std::make_shared<TomorrowTheme>(font);
        case EditorThemeKind::solarized:
            if (isDark) return std::make_shared<SolarizedThemeDark>(font);
            return std::make_shared<SolarizedTheme>(font);
        case EditorThemeKind::red: return std::make_shared<RedTheme>(font);
        case EditorThemeKind::monochrome: return std::make_shared<MonochromeTheme>(font);
    }
    return std::make_shared<XcodeTheme>(font);
}

}  // namespace tarn
