#pragma once
// The fonts the page draws texts in, served by the interface server under the run's token: the installed files
// the app measures texts with (its system and monospaced families, as fontconfig matches them for each weight
// and slant), and a font of boxes for the control characters those families lack, drawn as wide as the app
// measures them (six tenths of an em). `fonts.css` declares them; the page names only these families, so no
// other font of the machine stands in for one of them.

#include <optional>
#include <string>
#include <string_view>

namespace webui {

// The style sheet of @font-face rules, its URLs relative to itself ("fonts/...").
const std::string& fontStyleSheet();
// The bytes of a font the sheet names ("fonts/sans-400-normal.ttf", "fonts/boxes.ttf"); none for any other path.
std::optional<std::string> fontFile(std::string_view path);
// The font of boxes itself: a TrueType font that maps the drawn control characters to one box glyph.
std::string controlBoxFont();

}  // namespace webui
