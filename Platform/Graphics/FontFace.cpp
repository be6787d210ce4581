#include "Platform/Graphics/FontFace.h"

#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace graphics {

// Each face has a FreeType library of its own, so faces never share state across threads; the lock guards
// the face's own calls.
struct FontFace::State {
    foundation::Data bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string family, style, postScript;
    mutable std::mutex lock;

    ~State() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

std::optional<FontFace> FontFace::fromData(foundation::Data bytes) {
    auto state = std::make_shared<State>();
    state->bytes = std::move(bytes);
    if (state->bytes.empty() || FT_Init_FreeType(&state->library) != 0) return std::nullopt;
    if (FT_New_Memory_Face(state->library, state->bytes.data(), static_cast<FT_Long>(state->bytes.size()), 0,
                           &state->face) != 0)
        return std::nullopt;
    if (!FT_IS_SCALABLE(state->face) || state->face->num_glyphs <= 0) return std::nullopt;
    if (state->face->family_name) state->family = state->face->family_name;
    if (state->face->style_name) state->style = state->face->style_name;
    if (const char* name = FT_Get_Postscript_Name(state->face)) state->postScript = name;
    return FontFace(std::move(state));
}

const std::string& FontFace::familyName() const { return state_->family; }
const std::string& FontFace::styleName() const { return state_->style; }
const std::string& FontFace::postScriptName() const { return state_->postScript; }
std::int64_t FontFace::glyphCount() const { return state_->face->num_glyphs; }
bool FontFace::isBold() const { return (state_->face->style_flags & FT_STYLE_FLAG_BOLD) != 0; }
bool FontFace::isItalic() const { return (state_->face->style_flags & FT_STYLE_FLAG_ITALIC) != 0; }
const foundation::Data& FontFace::data() const { return state_->bytes; }

bool FontFace::hasGlyphs(std::string_view text) const {
    std::lock_guard guard(state_->lock);
    for (std::size_t i = 0; i < text.size();) {
        // One UTF-8 sequence; a malformed one has no glyph.
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        FT_ULong code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (FT_Get_Char_Index(state_->face, code) == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace graphics
