#include "Platform/UI/Appearance.h"

#include <algorithm>
#include <cmath>

namespace ui {

foundation::Value Color::encoded() const {
    if (alpha_ == 1) return name_;
    return foundation::Object{{"name", name_}, {"alpha", alpha_}};
}

namespace {
RGBA hex(unsigned value, double alpha = 1) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0, alpha};
}

std::optional<RGBA> parseHex(const std::string& name) {
    if (name.size() != 7 || name[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return hex(value);
}
}  // namespace

Color Color::rgba(double red, double green, double blue, double alpha) {
    auto channel = [](double v) {
        static const char* digits = "0123456789abcdef";
        const int n = static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
        return std::string{digits[n / 16], digits[n % 16]};
    };
    return Color("#" + channel(red) + channel(green) + channel(blue), alpha);
}

std::optional<RGBA> Color::resolved(const TraitCollection& traits) const {
    std::optional<RGBA> value = parseHex(name_);
    if (!value) value = ColorCatalog::shared().lookup(name_, traits.userInterfaceStyle);
    if (value) value->alpha *= alpha_;
    return value;
}

ColorCatalog& ColorCatalog::shared() {
    static ColorCatalog catalog;
    return catalog;
}

ColorCatalog::ColorCatalog() {
    // The system palette in its light and dark values.
    const struct {
        const char* name;
        RGBA light, dark;
    } palette[] = {
        {"labelColor", hex(0x000000), hex(0xFFFFFF)},
        {"secondaryLabelColor", hex(0x3C3C43, 0.6), hex(0xEBEBF5, 0.6)},
        {"tertiaryLabelColor", hex(0x3C3C43, 0.3), hex(0xEBEBF5, 0.3)},
        {"quaternaryLabelColor", hex(0x3C3C43, 0.18), hex(0xEBEBF5, 0.16)},
        {"placeholderTextColor", hex(0x3C3C43, 0.3), hex(0xEBEBF5, 0.3)},
        {"linkColor", hex(0x007AFF), hex(0x0984FF)},
        {"separatorColor", hex(0x3C3C43, 0.29), hex(0x545458, 0.6)},
        {"opaqueSeparatorColor", hex(0xC6C6C8), hex(0x38383A)},
        {"systemBackgroundColor", hex(0xFFFFFF), hex(0x000000)},
        {"secondarySystemBackgroundColor", hex(0xF2F2F7), hex(0x1C1C1E)},
        {"tertiarySystemBackgroundColor", hex(0xFFFFFF), hex(0x2C2C2E)},
        {"systemGroupedBackgroundColor", hex(0xF2F2F7), hex(0x000000)},
        {"secondarySystemGroupedBackgroundColor", hex(0xFFFFFF), hex(0x1C1C1E)},
        {"tertiarySystemGroupedBackgroundColor", hex(0xF2F2F7), hex(0x2C2C2E)},
        {"systemFillColor", hex(0x787880, 0.2), hex(0x787880, 0.36)},
        {"secondarySystemFillColor", hex(0x787880, 0.16), hex(0x787880, 0.32)},
        {"tertiarySystemFillColor", hex(0x767680, 0.12), hex(0x767680, 0.24)},
        {"quaternarySystemFillColor", hex(0x747480, 0.08), hex(0x767680, 0.18)},
        {"systemGrayColor", hex(0x8E8E93), hex(0x8E8E93)},
        {"systemGray2Color", hex(0xAEAEB2), hex(0x636366)},
        {"systemGray3Color", hex(0xC7C7CC), hex(0x48484A)},
        {"systemGray4Color", hex(0xD1D1D6), hex(0x3A3A3C)},
        {"systemGray5Color", hex(0xE5E5EA), hex(0x2C2C2E)},
        {"systemGray6Color", hex(0xF2F2F7), hex(0x1C1C1E)},
        {"systemRedColor", hex(0xFF3B30), hex(0xFF453A)},
        {"systemOrangeColor", hex(0xFF9500), hex(0xFF9F0A)},
        {"systemYellowColor", hex(0xFFCC00), hex(0xFFD60A)},
        {"systemGreenColor", hex(0x34C759), hex(0x30D158)},
        {"systemMintColor", hex(0x00C7BE), hex(0x63E6E2)},
        {"systemTealColor", hex(0x30B0C7), hex(0x40C8E0)},
        {"systemCyanColor", hex(0x32ADE6), hex(0x64D2FF)},
        {"systemBlueColor", hex(0x007AFF), hex(0x0A84FF)},
        {"systemIndigoColor", hex(0x5856D6), hex(0x5E5CE6)},
        {"systemPurpleColor", hex(0xAF52DE), hex(0xBF5AF2)},
        {"systemPinkColor", hex(0xFF2D55), hex(0xFF375F)},
        {"systemBrownColor", hex(0xA2845E), hex(0xAC8E68)},
        {"tintColor", hex(0x007AFF), hex(0x0A84FF)},
        {"blackColor", hex(0x000000), hex(0x000000)},
        {"whiteColor", hex(0xFFFFFF), hex(0xFFFFFF)},
        {"darkTextColor", hex(0x000000), hex(0x000000)},
        {"lightTextColor", hex(0xFFFFFF, 0.6), hex(0xFFFFFF, 0.6)},
        {"clearColor", hex(0x000000, 0), hex(0x000000, 0)},
    };
    for (const auto& entry : palette) system_[entry.name] = Entry{entry.light, entry.dark};
}

void ColorCatalog::define(const std::string& name, RGBA light, std::optional<RGBA> dark) {
    changeCount_ += 1;
    assets_[name] = Entry{light, dark.value_or(light)};
}

bool ColorCatalog::contains(const std::string& name) const { return assets_.contains(name); }

std::vector<std::string> ColorCatalog::names() const {
    std::vector<std::string> result;
    for (const auto& [name, entry] : assets_) result.push_back(name);
    return result;
}

std::vector<std::string> ColorCatalog::systemNames() const {
    std::vector<std::string> result;
    for (const auto& [name, entry] : system_) result.push_back(name);
    return result;
}

std::optional<RGBA> ColorCatalog::lookup(const std::string& colorName, UserInterfaceStyle style) const {
    const bool dark = style == UserInterfaceStyle::dark;
    if (colorName.rfind("asset:", 0) == 0) {
        auto found = assets_.find(colorName.substr(6));
        if (found == assets_.end()) return std::nullopt;
        return dark ? found->second.dark : found->second.light;
    }
    auto found = system_.find(colorName);
    if (found == system_.end()) return std::nullopt;
    return dark ? found->second.dark : found->second.light;
}

std::string textStyleName(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return "largeTitle";
        case TextStyle::title1: return "title1";
        case TextStyle::title2: return "title2";
        case TextStyle::title3: return "title3";
        case TextStyle::headline: return "headline";
        case TextStyle::subheadline: return "subheadline";
        case TextStyle::body: return "body";
        case TextStyle::callout: return "callout";
        case TextStyle::footnote: return "footnote";
        case TextStyle::caption1: return "caption1";
        case TextStyle::caption2: return "caption2";
    }
    return "body";
}

namespace {
// Point sizes of the text styles at the default text size.
CGFloat defaultSize(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return 34;
        case TextStyle::title1: return 28;
        case TextStyle::title2: return 22;
        case TextStyle::title3: return 20;
        case TextStyle::headline: return 17;
        case TextStyle::subheadline: return 15;
        case TextStyle::body: return 17;
        case TextStyle::callout: return 16;
        case TextStyle::footnote: return 13;
        case TextStyle::caption1: return 12;
        case TextStyle::caption2: return 11;
    }
    return 17;
}

std::string weightName(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return "regular";
        case FontWeight::medium: return "medium";
        case FontWeight::semibold: return "semibold";
        case FontWeight::bold: return "bold";
    }
    return "regular";
}
}  // namespace

Font Font::preferredFont(TextStyle style) {
    Font font;
    font.textStyle = style;
    font.pointSize = defaultSize(style);
    font.weight = style == TextStyle::headline ? FontWeight::semibold : FontWeight::regular;
    return font;
}

Font Font::systemFont(CGFloat size, FontWeight weight) {
    Font font;
    font.pointSize = size;
    font.weight = weight;
    return font;
}

Font Font::monospacedSystemFont(CGFloat size, FontWeight weight) {
    Font font = systemFont(size, weight);
    font.monospaced = true;
    return font;
}

std::string Font::description() const {
    // A monospaced font scaled along a text style keeps its design: only its size follows the style.
    std::string text = family ? *family : monospaced ? "monospaced" : textStyle ? textStyleName(*textStyle) : "system";
    if (family || monospaced || !textStyle || scaledForTextStyle) {
        text += " " + std::to_string(static_cast<int>(pointSize)) + " " + weightName(weight);
    }
    if (italic) text += " italic";
    if (scaledForTextStyle) text += " scaled";
    return text;
}

Font Font::named(std::string familyName, CGFloat size) {
    Font font = systemFont(size);
    font.family = std::move(familyName);
    return font;
}

Font Font::withTraits(bool bold, bool italicValue) const {
    Font font = *this;
    font.weight = bold ? FontWeight::bold : (weight == FontWeight::bold ? FontWeight::regular : weight);
    font.italic = italicValue;
    return font;
}

Font FontMetrics::scaledFont(Font font) const {
    font.scaledForTextStyle = true;
    font.textStyle = textStyle;
    return font;
}

Image Image::systemName(std::string name, SymbolConfiguration configuration) {
    Image image;
    image.name_ = std::move(name);
    image.isSymbol_ = true;
    image.configuration_ = configuration;
    return image;
}

Image Image::named(std::string name) {
    Image image;
    image.name_ = std::move(name);
    return image;
}

Image Image::withConfiguration(SymbolConfiguration configuration) const {
    Image image = *this;
    image.configuration_ = configuration;
    return image;
}

std::string Image::description() const { return (isSymbol_ ? "symbol:" : "asset:") + name_; }

std::string AttributedString::string() const {
    std::string text;
    for (const Run& run : runs) text += run.text;
    return text;
}

foundation::Value AttributedString::encoded() const {
    foundation::Array encodedRuns;
    for (const Run& run : runs) {
        foundation::Object object{{"text", run.text}};
        if (run.font) object.set("font", run.font->description());
        if (run.foregroundColor) object.set("color", run.foregroundColor->encoded());
        encodedRuns.push_back(std::move(object));
    }
    return encodedRuns;
}

}  // namespace ui
