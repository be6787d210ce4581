#include "Platform/Graphics/FontCatalog.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include <fontconfig/fontconfig.h>

namespace graphics {

namespace {

// fontconfig's configuration is not safe to use from several threads at once.
std::mutex& fontconfigLock() {
    static std::mutex lock;
    return lock;
}

FcConfig* configuration() {
    static FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) throw std::runtime_error("fontconfig could not load its configuration");
    return config;
}

const FcChar8* text(const std::string& value) { return reinterpret_cast<const FcChar8*>(value.c_str()); }

bool sameFamily(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

FontMatch describe(FcPattern* found, const std::string& requestedFamily);

}  // namespace

FontMatch matchFont(const FontRequest& request) {
    std::lock_guard guard(fontconfigLock());
    FcConfig* config = configuration();
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, text(request.family));
    if (!request.fallbackFamily.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, text(request.fallbackFamily));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config, pattern.get(), &result), FcPatternDestroy);
    if (!found) throw std::runtime_error("fontconfig knows no font to match \"" + request.family + "\"");

    return describe(found.get(), request.family);
}

std::optional<FontMatch> matchFontForCharacter(const FontRequest& request, char32_t character) {
    std::lock_guard guard(fontconfigLock());
    FcConfig* config = configuration();
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, text(request.family));
    if (!request.fallbackFamily.empty()) FcPatternAddString(pattern.get(), FC_FAMILY, text(request.fallbackFamily));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    std::unique_ptr<FcCharSet, decltype(&FcCharSetDestroy)> characters(FcCharSetCreate(), FcCharSetDestroy);
    FcCharSetAddChar(characters.get(), character);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, characters.get());
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Pattern found(FcFontMatch(config, pattern.get(), &result), FcPatternDestroy);
    if (!found) return std::nullopt;
    FcCharSet* has = nullptr;
    if (FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &has) != FcResultMatch || !FcCharSetHasChar(has, character)) {
        return std::nullopt;
    }
    return describe(found.get(), request.family);
}

namespace {
FontMatch describe(FcPattern* found, const std::string& requestedFamily) {
    FontMatch match;
    FcChar8* value = nullptr;
    match.isFallback = true;
    for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
        const std::string family = reinterpret_cast<const char*>(value);
        if (i == 0) match.family = family;
        if (sameFamily(family, requestedFamily)) {
            match.family = family;
            match.isFallback = false;
        }
    }
    if (FcPatternGetString(found, FC_STYLE, 0, &value) == FcResultMatch) match.style = reinterpret_cast<const char*>(value);
    if (FcPatternGetString(found, FC_FILE, 0, &value) == FcResultMatch) match.file = reinterpret_cast<const char*>(value);
    int number = 0;
    if (FcPatternGetInteger(found, FC_INDEX, 0, &number) == FcResultMatch) match.faceIndex = number;
    if (FcPatternGetInteger(found, FC_WEIGHT, 0, &number) == FcResultMatch) match.isBold = number >= FC_WEIGHT_BOLD;
    if (FcPatternGetInteger(found, FC_SLANT, 0, &number) == FcResultMatch) match.isItalic = number != FC_SLANT_ROMAN;
    if (FcPatternGetInteger(found, FC_SPACING, 0, &number) == FcResultMatch) match.isMonospaced = number == FC_MONO;
    return match;
}
}  // namespace

std::vector<std::string> installedFontFamilies() {
    std::lock_guard guard(fontconfigLock());
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FAMILY, nullptr),
                                                                         FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(configuration(), pattern.get(), objects.get()),
                                                                  FcFontSetDestroy);
    std::set<std::string> families;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* value = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &value) == FcResultMatch; ++k)
            families.insert(reinterpret_cast<const char*>(value));
    }
    return {families.begin(), families.end()};
}

bool isFontFamilyInstalled(const std::string& family) {
    const auto families = installedFontFamilies();
    return std::any_of(families.begin(), families.end(), [&](const std::string& f) { return sameFamily(f, family); });
}

}  // namespace graphics
