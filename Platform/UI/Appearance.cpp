#include "Platform/UI/Appearance.h"

namespace ui {

foundation::Value Color::encoded() const {
    if (alpha_ == 1) return name_;
    return foundation::Object{{"name", name_}, {"alpha", alpha_}};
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
    std::string text = textStyle ? textStyleName(*textStyle) : (monospaced ? "monospaced" : "system");
    if (!textStyle || scaledForTextStyle) text += " " + std::to_string(static_cast<int>(pointSize)) + " " + weightName(weight);
    if (scaledForTextStyle) text += " scaled";
    return text;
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
