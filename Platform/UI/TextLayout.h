#pragma once
// Text as the screens' renderer draws it: which installed font a `Font` is drawn in, how tall its lines are,
// and how much room a text takes, unwrapped or wrapped at a width. Lines break where Unicode line breaking
// allows (a word longer than the line breaks anywhere), spaces at the end of a line hang, and line breaks in
// the text always break. Renderers draw with the same fonts, line heights and breaking, kerning and ligatures
// off, so that a view sized here holds its text exactly.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Graphics/FontCatalog.h"
#include "Platform/UI/Appearance.h"

namespace ui {

// The installed families the renderer draws with.
inline constexpr const char* systemFontFamily = "DejaVu Sans";
inline constexpr const char* monospacedFontFamily = "DejaVu Sans Mono";

// The families above that are not installed: the renderer then draws in other fonts than texts are measured
// in, and they may not fit.
std::vector<std::string> missingFontFamilies();

graphics::FontRequest fontRequest(const Font& font);
// The height of one line: the point size and a fifth, rounded up.
CGFloat lineHeight(const Font& font);

struct TextRun {
    std::string text;
    Font font;
};

struct TextSize {
    CGFloat width = 0;  // of the longest line, rounded up to the next point
    CGFloat height = 0;
    int lines = 0;
    // Where each line after the first starts, in UTF-16 code units of the runs' texts joined (the unit a
    // renderer's strings count in): a renderer breaks its lines exactly there.
    std::vector<std::size_t> breaks;
};

// The size of a text laid out at most `width` wide (0: no limit, lines end only at line breaks) in at most
// `maxLines` lines (0: no limit). An empty text has no lines and no size.
TextSize measureText(const std::vector<TextRun>& runs, CGFloat width = 0, int maxLines = 0);
inline TextSize measureText(std::string_view text, const Font& font, CGFloat width = 0, int maxLines = 0) {
    return measureText({TextRun{std::string(text), font}}, width, maxLines);
}

// A label's or button's text on one line: line breaks count as spaces.
std::string singleLine(std::string_view text);

}  // namespace ui
