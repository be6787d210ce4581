#pragma once
// A font decoded from its file's bytes by FreeType: scalable faces only (TrueType, OpenType, CFF, Type 1);
// bitmap-only fonts, damaged files and other data give nothing. The face keeps its bytes, which a renderer
// draws it from. Safe to use from any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace graphics {

class FontFace {
public:
    static std::optional<FontFace> fromData(foundation::Data bytes);

    const std::string& familyName() const;
    const std::string& styleName() const;
    // Empty when the font names none.
    const std::string& postScriptName() const;
    std::int64_t glyphCount() const;
    bool isBold() const;
    bool isItalic() const;
    // Whether every character of the UTF-8 text has a glyph in this face.
    bool hasGlyphs(std::string_view text) const;
    const foundation::Data& data() const;

private:
    struct State;
    explicit FontFace(std::shared_ptr<const State> state) : state_(std::move(state)) {}
    std::shared_ptr<const State> state_;
};

}  // namespace graphics
