#include "App/Viewer/EditorTheme.h"

#include <gtest/gtest.h>

#include "GrammarDeck/HighlightName.h"

namespace {

using tarn::EditorThemeKind;
using tarn::FontTraits;

const ui::Font kFont = ui::Font::monospacedSystemFont(20, ui::FontWeight::regular);

// Building every theme also proves that each colour it stores is one of the app's named colours.
TEST(EditorThemeTest, TheSettingAndTheAppearanceChooseTheTheme) {
    struct Case {
        EditorThemeKind kind;
        std::string_view light, dark;
    };
    const Case cases[] = {
        {EditorThemeKind::xcode, "XcodeTheme", "XcodeThemeDark"},
        {EditorThemeKind::vsCode, "VSCodeTheme", "VSCodeThemeDark"},
        {EditorThemeKind::tomorrow, "TomorrowTheme", "TomorrowThemeDark"},
        {EditorThemeKind::solarized, "SolarizedTheme", "SolarizedThemeDark"},
        {EditorThemeKind::red, "RedTheme", "RedTheme"},
        {EditorThemeKind::monochrome, "MonochromeTheme", "MonochromeTheme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        EXPECT_EQ(tarn::makeEditorTheme(c.kind, false, kFont)->name(), c.light);
        EXPECT_EQ(tarn::makeEditorTheme(c.kind, true, kFont)->name(), c.dark);
    }
}

TEST(EditorThemeTest, StoredColoursAndFonts) {
    const tarn::XcodeTheme xcode(kFont);
    EXPECT_EQ(xcode.textColor, ui::Color::label());
    EXPECT_EQ(xcode.backgroundColor, ui::Color::systemBackground());
    EXPECT_EQ(xcode.lineNumberFont, kFont);
    EXPECT_EQ(xcode.markedTextBackgroundCornerRadius, 4);

    const tarn::RedTheme red(kFont);
    EXPECT_EQ(red.gutterHairlineColor, ui::Color::named("RedKeyword"));
    EXPECT_EQ(red.lineNumberColor, ui::Color::named("RedLineNumber"));
    EXPECT_EQ(red.markedTextBackgroundColor, ui::Color::named("RedSelection"));

    const tarn::TomorrowThemeDark tomorrow(kFont);
    EXPECT_EQ(tomorrow.backgroundColor, ui::Color::named("TomorrowBackgroundDark"));
    EXPECT_EQ(tomorrow.gutterBackgroundColor, ui::Color::named("TomorrowBackgroundDark"));
    EXPECT_EQ(tomorrow.selectedLineBackgroundColor, ui::Color::named("TomorrowHighlightDark"));

    const tarn::MonochromeTheme monochrome(kFont);
    EXPECT_EQ(monochrome.lineNumberFont, ui::Font::monospacedSystemFont(14, ui::FontWeight::regular));
    EXPECT_EQ(monochrome.font, kFont);
}

// Capture names resolve to their longest known leading components before the theme is asked.
TEST(EditorThemeTest, ColoursByCaptureName) {
    const tarn::XcodeTheme xcode(kFont);
    const tarn::VSCodeThemeDark vsCodeDark(kFont);
    const tarn::MonochromeTheme monochrome(kFont);
    struct Case {
        const tarn::EditorTheme& theme;
        std::string_view capture;
        std::optional<ui::Color> expected;
    };
    const Case cases[] = {
        {xcode, "keyword.control.import", ui::Color::named("XcodePurple")},
        {xcode, "keyword..x", ui::Color::named("XcodePurple")},
        {xcode, "Keyword", std::nullopt},
        {xcode, "label", std::nullopt},
        {xcode, "string.special.key", ui::Color::named("XcodeGreen")},
        {xcode, "string.special.url", ui::Color::named("XcodeRed")},
        {xcode, "comment", ui::Color::secondaryLabel()},
        {xcode, "httpHeaderName", ui::Color::named("XcodeBlue")},
        {vsCodeDark, "string.special.key", ui::Color::named("VSCodeOperatorDark")},
        {vsCodeDark, "httpHeaderValue", ui::Color::named("VSCodeKeywordDark")},
        {monochrome, "keyword", std::nullopt},
        {monochrome, "string", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.theme.name()) + " " + std::string(c.capture));
        EXPECT_EQ(c.theme.color(c.capture), c.expected);
    }
}

TEST(EditorThemeTest, FontTraitsByCaptureName) {
    const FontTraits none, bold{.bold = true, .italic = false}, italic{.bold = false, .italic = true};
    struct Case {
        EditorThemeKind kind;
        FontTraits keyword, comment, variable;
    };
    const Case cases[] = {
        {EditorThemeKind::xcode, bold, none, none},
        {EditorThemeKind::tomorrow, bold, none, none},
        {EditorThemeKind::monochrome, bold, none, none},
        {EditorThemeKind::solarized, bold, italic, none},
        {EditorThemeKind::red, bold, italic, italic},
        {EditorThemeKind::vsCode, none, none, none},
    };
    for (const Case& c : cases) {
        for (bool isDark : {false, true}) {
            const auto theme = tarn::makeEditorTheme(c.kind, isDark, kFont);
            SCOPED_TRACE(theme->name());
            EXPECT_EQ(theme->fontTraits("keyword.function"), c.keyword);
            EXPECT_EQ(theme->fontTraits("comment"), c.comment);
            EXPECT_EQ(theme->fontTraits("variable.builtin"), c.variable);
            EXPECT_EQ(theme->fontTraits("string"), none);
            EXPECT_EQ(theme->fontTraits("unknown"), none);
        }
    }
}

// Every theme but Monochrome colours all 22 highlight names: a misspelt colour name would drop one silently.
TEST(EditorThemeTest, EveryHighlightNameHasAColourOutsideMonochrome) {
    for (auto kind : {EditorThemeKind::xcode, EditorThemeKind::vsCode, EditorThemeKind::tomorrow,
                      EditorThemeKind::solarized, EditorThemeKind::red}) {
        for (bool isDark : {false, true}) {
            const auto theme = tarn::makeEditorTheme(kind, isDark, kFont);
            for (const auto& [name, capture] : foundation::EnumCases<tarn::HighlightName>::cases) {
                SCOPED_TRACE(std::string(theme->name()) + " " + std::string(capture));
                EXPECT_TRUE(theme->color(capture).has_value());
            }
        }
    }
}

}  // namespace
