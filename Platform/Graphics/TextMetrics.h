#pragma once
// How wide text is, as a browser lays it out with kerning and ligatures off: the sum of each character's
// unhinted advance in the font that has it (the requested font, else the font fontconfig picks for that
// character). Pages drawn from our own screens turn kerning and ligatures off, so that what is measured here is
// what they draw. Safe to use from any thread.

#include <string_view>

#include "Platform/Graphics/FontCatalog.h"

namespace graphics {

struct FontMetrics {
    double ascender = 0.8;   // above the baseline, in ems
    double descender = 0.2;  // below it, in ems (positive)
};

class TextMetrics {
public:
    static TextMetrics& shared();

    // Advance of one character, in ems of the font (0 for line breaks and other controls).
    double advance(const FontRequest& font, char32_t character);
    // Width of UTF-8 text on one line, in pixels at a size; ill-formed bytes count as U+FFFD.
    double width(const FontRequest& font, double size, std::string_view text);
    FontMetrics metrics(const FontRequest& font);

private:
    TextMetrics();
    ~TextMetrics();
    struct State;
    State* state_;
};

// The next character of UTF-8 text from `position` (which moves past it); U+FFFD for an ill-formed sequence.
char32_t nextCharacter(std::string_view text, std::size_t& position);

}  // namespace graphics
