#include "Platform/WebUI/Fonts.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "Platform/Graphics/FontCatalog.h"
#include "Platform/UI/TextLayout.h"

namespace webui {

namespace {

struct Served {
    std::string family;  // as the page names it
    int weight = 400;
    bool italic = false;
    std::filesystem::path file;
};

// name in "fonts/" → the face it serves
const std::map<std::string, Served>& servedFaces() {
    static const std::map<std::string, Served> faces = [] {
        std::map<std::string, Served> found;
        const std::pair<const char*, const char*> families[] = {{ui::systemFontFamily, "sans"}, {ui::monospacedFontFamily, "mono"}};
        for (const auto& [family, stem] : families) {
            for (const bool bold : {false, true}) {
                for (const bool italic : {false, true}) {
                    graphics::FontMatch match;
                    try {
                        match = graphics::matchFont(graphics::FontRequest{family, bold, italic, family});
                    } catch (const std::exception&) {
                        continue;
                    }
                    // Only a face of the family itself, of the weight and slant asked for: a browser makes the
                    // others from these as the app measures them (a slanted face takes the upright's advances).
                    if (match.isFallback || match.isBold != bold || match.isItalic != italic) continue;
                    const int weight = bold ? 700 : 400;
                    found[std::string("fonts/") + stem + "-" + std::to_string(weight) + (italic ? "-italic" : "-normal") + ".ttf"] =
                        Served{family, weight, italic, match.file};
                }
            }
        }
        return found;
    }();
    return faces;
}

// Big-endian writing.
struct Writer {
    std::string bytes;
    void u8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void u16(std::uint32_t v) {
        u8(static_cast<std::uint8_t>(v >> 8));
        u8(static_cast<std::uint8_t>(v));
    }
    void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
    void u32(std::uint32_t v) {
        u16(v >> 16);
        u16(v & 0xffff);
    }
    void tag(const char* t) { bytes.append(t, 4); }
    void pad() {
        while (bytes.size() % 4) u8(0);
    }
};

std::uint32_t checksum(const std::string& data) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word = (word << 8) | (i + k < data.size() ? static_cast<std::uint8_t>(data[i + k]) : 0);
        sum += word;
    }
    return sum;
}

}  // namespace

std::string controlBoxFont() {
    constexpr int em = 1000, advance = 600;  // the app measures a control as a box 0.6 em wide
    std::map<std::string, std::string> tables;
    {
        Writer head;
        head.u32(0x00010000);
        head.u32(0x00010000);
        head.u32(0);  // checkSumAdjustment, set below
        head.u32(0x5F0F3CF5);
        head.u16(0x000B);
        head.u16(em);
        for (int i = 0; i < 4; ++i) head.u32(0);  // created, modified
        head.i16(50), head.i16(0), head.i16(550), head.i16(700);
        head.u16(0), head.u16(8), head.i16(2), head.i16(0), head.i16(0);
        tables["head"] = head.bytes;
    }
    {
        Writer hhea;
        hhea.u32(0x00010000);
        hhea.i16(800), hhea.i16(-200), hhea.i16(0), hhea.u16(advance), hhea.i16(0), hhea.i16(50), hhea.i16(550);
        hhea.i16(1), hhea.i16(0), hhea.i16(0);
        for (int i = 0; i < 4; ++i) hhea.i16(0);
        hhea.i16(0), hhea.u16(2);
        tables["hhea"] = hhea.bytes;
    }
    {
        Writer maxp;
        maxp.u32(0x00010000);
        maxp.u16(2), maxp.u16(8), maxp.u16(2), maxp.u16(0), maxp.u16(0), maxp.u16(2);
        for (int i = 0; i < 8; ++i) maxp.u16(0);
        tables["maxp"] = maxp.bytes;
    }
    {
        Writer hmtx;
        hmtx.u16(advance), hmtx.i16(0), hmtx.u16(advance), hmtx.i16(50);
        tables["hmtx"] = hmtx.bytes;
    }
    {
        // Glyph 0 is empty; glyph 1 a box, an outer and an inner rectangle.
        Writer glyf;
        glyf.i16(2), glyf.i16(50), glyf.i16(0), glyf.i16(550), glyf.i16(700);
        glyf.u16(3), glyf.u16(7), glyf.u16(0);
        for (int i = 0; i < 8; ++i) glyf.u8(0x01);
        const int xs[] = {50, 50, 550, 550, 100, 500, 500, 100};
        const int ys[] = {0, 700, 700, 0, 50, 50, 650, 650};
        int last = 0;
        for (int x : xs) glyf.i16(x - last), last = x;
        last = 0;
        for (int y : ys) glyf.i16(y - last), last = y;
        Writer loca;
        loca.u16(0), loca.u16(0), loca.u16(static_cast<std::uint32_t>(glyf.bytes.size() / 2));
        tables["glyf"] = glyf.bytes;
        tables["loca"] = loca.bytes;
    }
    {
        // The controls browsers draw: C0 but tab, line feed, form feed and carriage return; DEL and C1. Each is a
        // segment of its own, its delta taking it to the box (a delta maps a range to as many glyphs).
        std::vector<std::uint16_t> codes;
        for (std::uint16_t c = 0; c < 0xA0; ++c)
            if ((c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0C && c != 0x0D) || c >= 0x7F) codes.push_back(c);
        codes.push_back(0xFFFF);
        const auto segments = static_cast<std::uint16_t>(codes.size());
        std::uint16_t power = 1, log = 0;
        while (power * 2 <= segments) power *= 2, ++log;
        Writer cmap;
        cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
        cmap.u16(4), cmap.u16(16 + 8u * segments), cmap.u16(0), cmap.u16(2u * segments);
        cmap.u16(2u * power), cmap.u16(log), cmap.u16(2u * segments - 2u * power);
        for (auto c : codes) cmap.u16(c);
        cmap.u16(0);
        for (auto c : codes) cmap.u16(c);
        for (auto c : codes) cmap.u16(static_cast<std::uint16_t>(c == 0xFFFF ? 1 : 1 - c));
        for (std::uint16_t i = 0; i < segments; ++i) cmap.u16(0);
        tables["cmap"] = cmap.bytes;
    }
    {
        const std::pair<int, std::string> names[] = {{1, "Tarnwick Boxes"}, {2, "Regular"}, {3, "Tarnwick Boxes"},
                                                     {4, "Tarnwick Boxes"}, {5, "Version 1.0"}, {6, "TarnwickBoxes"}};
        Writer name, strings;
        name.u16(0), name.u16(std::size(names)), name.u16(static_cast<std::uint32_t>(6 + 12 * std::size(names)));
        for (const auto& [id, text] : names) {
            name.u16(3), name.u16(1), name.u16(0x409), name.u16(static_cast<std::uint32_t>(id));
            name.u16(static_cast<std::uint32_t>(text.size() * 2)), name.u16(static_cast<std::uint32_t>(strings.bytes.size()));
            for (char c : text) strings.u16(static_cast<std::uint8_t>(c));
        }
        tables["name"] = name.bytes + strings.bytes;
    }
    {
        Writer os2;
        os2.u16(4), os2.i16(advance), os2.u16(400), os2.u16(5), os2.u16(0);
        for (int v : {650, 600, 0, 75, 650, 600, 0, 350, 50, 300}) os2.i16(v);
        os2.i16(0);
        for (int i = 0; i < 10; ++i) os2.u8(0);
        os2.u32(0x3), os2.u32(0), os2.u32(0), os2.u32(0);
        os2.tag("NONE");
        os2.u16(0x0040), os2.u16(0x0000), os2.u16(0x009F);
        os2.i16(800), os2.i16(-200), os2.i16(0), os2.u16(800), os2.u16(200);
        os2.u32(1), os2.u32(0);
        os2.i16(500), os2.i16(700), os2.u16(0), os2.u16(32), os2.u16(0);
        tables["OS/2"] = os2.bytes;
    }
    {
        Writer post;
        post.u32(0x00030000), post.u32(0), post.i16(-100), post.i16(50);
        for (int i = 0; i < 5; ++i) post.u32(0);
        tables["post"] = post.bytes;
    }
    // The table directory, tables in the order of their tags, each at a four-byte boundary.
    const std::uint16_t count = static_cast<std::uint16_t>(tables.size());
    Writer font;
    font.u32(0x00010000), font.u16(count), font.u16(128), font.u16(3), font.u16(count * 16 - 128);
    std::uint32_t offset = 12 + 16u * count;
    std::string body;
    std::size_t headOffset = 0;
    for (const auto& [tag, data] : tables) {
        font.tag(tag.c_str());
        font.u32(checksum(data)), font.u32(offset), font.u32(static_cast<std::uint32_t>(data.size()));
        if (tag == "head") headOffset = offset;
        Writer padded{data};
        padded.pad();
        body += padded.bytes;
        offset += static_cast<std::uint32_t>(padded.bytes.size());
    }
    std::string bytes = font.bytes + body;
    const std::uint32_t adjustment = 0xB1B0AFBA - checksum(bytes);
    for (int i = 0; i < 4; ++i) bytes[headOffset + 8 + static_cast<std::size_t>(i)] = static_cast<char>(adjustment >> (24 - 8 * i));
    return bytes;
}

const std::string& fontStyleSheet() {
    static const std::string sheet = [] {
        std::string css;
        // The line and paragraph separators take no room in the app's measure; drawn from a served file a browser
        // sets them as spaces, so they are left to the installed face of the family, which draws them as nothing.
        for (const auto& [path, face] : servedFaces()) {
            css += "@font-face{font-family:\"" + face.family + "\";src:url(" + path + ") format(\"truetype\");font-weight:" +
                   std::to_string(face.weight) + ";font-style:" + (face.italic ? "italic" : "normal") +
                   ";unicode-range:U+0-2027,U+202A-10FFFF;font-display:block}\n";
        }
        css += "@font-face{font-family:\"Tarnwick Boxes\";src:url(fonts/boxes.ttf) format(\"truetype\");"
               "unicode-range:U+0-8,U+B,U+E-1F,U+7F-9F;font-display:block}\n";
        return css;
    }();
    return sheet;
}

std::optional<std::string> fontFile(std::string_view path) {
    if (path == "fonts/boxes.ttf") {
        static const std::string boxes = controlBoxFont();
        return boxes;
    }
    const auto& faces = servedFaces();
    const auto found = faces.find(std::string(path));
    if (found == faces.end()) return std::nullopt;
    std::ifstream in(found->second.file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace webui
