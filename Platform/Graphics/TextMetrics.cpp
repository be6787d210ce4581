#include "Platform/Graphics/TextMetrics.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

namespace graphics {

namespace {

struct Face {
    FT_Face face = nullptr;
    double unitsPerEm = 1000;
    FontMetrics metrics;
    std::unordered_map<char32_t, double> advances;  // ems; negative: the face lacks the character
};

using Key = std::tuple<std::string, bool, bool, std::string>;
Key keyOf(const FontRequest& request) { return {request.family, request.bold, request.italic, request.fallbackFamily}; }

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }
// Controls browsers draw as nothing: tab is measured by the caller, line feed ends a line, and form feed and
// carriage return take no room. Every other control is drawn as a box six tenths of an em wide.
bool isInvisibleControl(char32_t c) { return c == U'\t' || c == U'\n' || c == 0x0c || c == U'\r'; }
constexpr double controlBoxAdvance = 0.6;

}  // namespace

struct TextMetrics::State {
    std::mutex lock;
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;  // by file and face index
    std::map<Key, Face*> requested;
    std::map<std::pair<Key, char32_t>, double> fallbacks;  // ems, for characters the requested font lacks

    Face* open(const FontMatch& match) {
        const auto key = std::pair{match.file.string(), match.faceIndex};
        auto found = faces.find(key);
        if (found != faces.end()) return found->second.get();
        auto face = std::make_unique<Face>();
        if (!library || FT_New_Face(library, key.first.c_str(), key.second, &face->face) != 0) face->face = nullptr;
        if (face->face) {
            if (face->face->units_per_EM > 0) face->unitsPerEm = face->face->units_per_EM;
            // Browsers place lines by the horizontal header's ascender and descender.
            if (face->face->ascender > 0) face->metrics.ascender = face->face->ascender / face->unitsPerEm;
            if (face->face->descender < 0) face->metrics.descender = -face->face->descender / face->unitsPerEm;
        }
        return faces.emplace(key, std::move(face)).first->second.get();
    }

    Face* faceFor(const FontRequest& request) {
        const Key key = keyOf(request);
        auto found = requested.find(key);
        if (found != requested.end()) return found->second;
        Face* face = nullptr;
        try {
            face = open(matchFont(request));
        } catch (const std::exception&) {
            face = nullptr;
        }
        requested.emplace(key, face);
        return face;
    }

    // The advance in ems of a character in a face; negative when the face has no glyph for it.
    static double advanceIn(Face& face, char32_t c) {
        auto found = face.advances.find(c);
        if (found != face.advances.end()) return found->second;
        double advance = -1;
        if (face.face) {
            const FT_UInt glyph = FT_Get_Char_Index(face.face, c);
            FT_Fixed units = 0;
            if (glyph != 0 && FT_Get_Advance(face.face, glyph, FT_LOAD_NO_SCALE, &units) == 0) {
                advance = static_cast<double>(units) / face.unitsPerEm;
            }
        }
        face.advances.emplace(c, advance);
        return advance;
    }

    double advance(const FontRequest& request, char32_t c) {
        if (isControl(c)) return isInvisibleControl(c) ? 0 : controlBoxAdvance;
        Face* face = faceFor(request);
        if (face) {
            const double own = advanceIn(*face, c);
            if (own >= 0) return own;
        }
        const auto key = std::pair{keyOf(request), c};
        auto found = fallbacks.find(key);
        if (found != fallbacks.end()) return found->second;
        double advance = -1;
        try {
            if (auto match = matchFontForCharacter(request, c)) {
                if (Face* other = open(*match)) advance = advanceIn(*other, c);
            }
        } catch (const std::exception&) {
            advance = -1;
        }
        // A character no font has is drawn as a box about as wide as a digit.
        if (advance < 0) advance = face ? std::max(0.0, advanceIn(*face, U'0')) : 0.6;
        if (advance < 0) advance = 0.6;
        fallbacks.emplace(key, advance);
        return advance;
    }
};

TextMetrics::TextMetrics() : state_(new State) {
    if (FT_Init_FreeType(&state_->library) != 0) state_->library = nullptr;
}

TextMetrics::~TextMetrics() {
    for (auto& [key, face] : state_->faces) {
        if (face->face) FT_Done_Face(face->face);
    }
    if (state_->library) FT_Done_FreeType(state_->library);
    delete state_;
}

TextMetrics& TextMetrics::shared() {
    static TextMetrics* metrics = new TextMetrics;  // lives as long as the process
    return *metrics;
}

double TextMetrics::advance(const FontRequest& font, char32_t character) {
    std::lock_guard guard(state_->lock);
    return state_->advance(font, character);
}

double TextMetrics::width(const FontRequest& font, double size, std::string_view text) {
    std::lock_guard guard(state_->lock);
    double ems = 0;
    for (std::size_t position = 0; position < text.size();) ems += state_->advance(font, nextCharacter(text, position));
    return ems * size;
}

FontMetrics TextMetrics::metrics(const FontRequest& font) {
    std::lock_guard guard(state_->lock);
    Face* face = state_->faceFor(font);
    return face ? face->metrics : FontMetrics{};
}

char32_t nextCharacter(std::string_view text, std::size_t& position) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    // Leads from F5 on (and C0, C1) begin no well-formed sequence.
    int length = lead >= 0xf5 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || position + static_cast<std::size_t>(length) > text.size()) {
        ++position;
        return 0xfffd;
    }
    char32_t value = lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(position + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80) {
            position += static_cast<std::size_t>(i);
            return 0xfffd;
        }
        value = (value << 6) | (next & 0x3f);
    }
    position += static_cast<std::size_t>(length);
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff)) return 0xfffd;
    return value;
}

}  // namespace graphics
