#pragma once
// The colour themes of the highlighted text view. A theme is built with the text font and is immutable; it
// names the colours of the text, gutter, line numbers, selection, invisible characters, page guide and marked
// text, and answers a colour and font traits for a grammar's capture name (resolved to a highlight name first:
// keyword.control -> keyword). Colours are system colours or the app's named colours (ThemeColors.h).
//
// Ten themes: a light and a dark one for Xcode, VS Code, Tomorrow and Solarized, and Red and Monochrome for
// either appearance. Monochrome colours nothing and numbers its lines in the 14-point monospaced system font.

#include <memory>
#include <optional>
#include <string_view>

#include "App/Rules/Appearance.h"
#include "Platform/UI/Appearance.h"

namespace tarn {

struct FontTraits {
    bool bold = false;
    bool italic = false;
    friend bool operator==(const FontTraits&, const FontTraits&) = default;
};

struct ThemePalette;

class EditorTheme {
public:
    virtual ~EditorTheme() = default;
    // The theme's class name ("XcodeThemeDark").
    virtual std::string_view name() const = 0;

    const ui::Font font;
    const ui::Color textColor;
    const ui::Color backgroundColor;
    const ui::Color gutterBackgroundColor;
    const ui::Color gutterHairlineColor;
    const ui::Font lineNumberFont;
    const ui::Color lineNumberColor;
    const ui::Color selectedLineBackgroundColor;
    const ui::Color selectedLinesLineNumberColor;
    const ui::Color selectedLinesGutterBackgroundColor;
    const ui::Color invisibleCharactersColor;
    const ui::Color pageGuideHairlineColor;
    const ui::Color pageGuideBackgroundColor;
    const ui::Color markedTextBackgroundColor;
    const ui::CGFloat markedTextBackgroundCornerRadius = 4;

    // None for a capture name without a highlight name, for a name the theme leaves in the text colour, and for
    // a named colour the app lacks.
    std::optional<ui::Color> color(std::string_view captureName) const;
    FontTraits fontTraits(std::string_view captureName) const;

protected:
    // Throws std::logic_error when a stored colour names a colour the app lacks: a broken build, not bad input.
    EditorTheme(const ThemePalette& palette, ui::Font font);

private:
    const ThemePalette& palette_;
};

#define TARN_EDITOR_THEME(Name)                                               \
    class Name final : public EditorTheme {                                   \
    public:                                                                   \
        explicit Name(ui::Font font);                                         \
        std::string_view name() const override { return #Name; }              \
    };
TARN_EDITOR_THEME(XcodeTheme)
TARN_EDITOR_THEME(XcodeThemeDark)
TARN_EDITOR_THEME(VSCodeTheme)
TARN_EDITOR_THEME(VSCodeThemeDark)
TARN_EDITOR_THEME(TomorrowTheme)
TARN_EDITOR_THEME(TomorrowThemeDark)
TARN_EDITOR_THEME(SolarizedTheme)
TARN_EDITOR_THEME(SolarizedThemeDark)
TARN_EDITOR_THEME(RedTheme)
TARN_EDITOR_THEME(MonochromeTheme)
#undef TARN_EDITOR_THEME

// The theme of a setting in an appearance: the dark variant in dark appearance; Red and Monochrome in both.
std::shared_ptr<const EditorTheme> makeEditorTheme(EditorThemeKind kind, bool isDark, ui::Font font);

}  // namespace tarn
