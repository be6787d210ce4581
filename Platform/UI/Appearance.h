#pragma once
// Geometry and the named look of things: colours, fonts and images are kept by name (a system colour, a text
// style, a symbol or asset name) because the renderer, not this layer, decides how they are drawn.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Colors/SystemColor.h"
#include "Platform/Foundation/Value.h"

namespace ui {

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};
struct CGSize {
    CGFloat width = 0, height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    static CGRect make(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
    CGFloat minX() const { return origin.x; }
    CGFloat minY() const { return origin.y; }
    CGFloat maxX() const { return origin.x + size.width; }
    CGFloat maxY() const { return origin.y + size.height; }
    CGRect insetBy(CGFloat dx, CGFloat dy) const {
        return make(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
    }
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    friend bool operator==(const CGRect&, const CGRect&) = default;
};
struct EdgeInsets {
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class SizeClass { unspecified, compact, regular };
enum class UserInterfaceStyle { unspecified, light, dark };

struct TraitCollection {
    SizeClass horizontalSizeClass = SizeClass::regular;
    SizeClass verticalSizeClass = SizeClass::regular;
    UserInterfaceStyle userInterfaceStyle = UserInterfaceStyle::light;
    // Light and dark draw colours differently; size classes do not.
    bool hasDifferentColorAppearance(const TraitCollection& other) const {
        return (userInterfaceStyle == UserInterfaceStyle::dark) != (other.userInterfaceStyle == UserInterfaceStyle::dark);
    }
    // The traits of the key window (light and regular without one), as drawing code reads them.
    static TraitCollection current();
    friend bool operator==(const TraitCollection&, const TraitCollection&) = default;
};

struct RGBA {
    double red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const RGBA&, const RGBA&) = default;
};

class Color {
public:
    Color() = default;
    explicit Color(std::string name, double alpha = 1) : name_(std::move(name)), alpha_(alpha) {}
    // The palette colours that records hand out by name.
    Color(colors::SystemColor color) : name_(color.name) {}
    // An asset colour of the app, e.g. "Keyboard".
    static Color named(std::string name) { return Color("asset:" + std::move(name)); }

    static Color clear() { return Color("clearColor"); }
    static Color black() { return Color("blackColor"); }
    static Color white() { return Color("whiteColor"); }
    static Color label() { return Color("labelColor"); }
    static Color secondaryLabel() { return Color("secondaryLabelColor"); }
    static Color tertiaryLabel() { return Color("tertiaryLabelColor"); }
    static Color link() { return Color("linkColor"); }
    static Color separator() { return Color("separatorColor"); }
    static Color systemBackground() { return Color("systemBackgroundColor"); }
    static Color tint() { return Color("tintColor"); }
    static Color systemGray() { return Color("systemGrayColor"); }
    static Color systemGreen() { return Color("systemGreenColor"); }
    static Color systemYellow() { return Color("systemYellowColor"); }
    static Color systemOrange() { return Color("systemOrangeColor"); }
    static Color systemRed() { return Color("systemRedColor"); }
    static Color systemPurple() { return Color("systemPurpleColor"); }
    static Color systemBlue() { return Color("systemBlueColor"); }

    static Color quaternaryLabel() { return Color("quaternaryLabelColor"); }
    static Color placeholderText() { return Color("placeholderTextColor"); }
    static Color opaqueSeparator() { return Color("opaqueSeparatorColor"); }
    static Color secondarySystemBackground() { return Color("secondarySystemBackgroundColor"); }
    static Color tertiarySystemBackground() { return Color("tertiarySystemBackgroundColor"); }
    static Color systemGroupedBackground() { return Color("systemGroupedBackgroundColor"); }
    static Color secondarySystemGroupedBackground() { return Color("secondarySystemGroupedBackgroundColor"); }
    static Color systemFill() { return Color("systemFillColor"); }
    static Color secondarySystemFill() { return Color("secondarySystemFillColor"); }
    static Color tertiarySystemFill() { return Color("tertiarySystemFillColor"); }
    static Color quaternarySystemFill() { return Color("quaternarySystemFillColor"); }
    static Color systemGray2() { return Color("systemGray2Color"); }
    static Color systemGray3() { return Color("systemGray3Color"); }
    static Color systemGray4() { return Color("systemGray4Color"); }
    static Color systemGray5() { return Color("systemGray5Color"); }
    static Color systemGray6() { return Color("systemGray6Color"); }
    static Color systemMint() { return Color("systemMintColor"); }
    static Color systemTeal() { return Color("systemTealColor"); }
    static Color systemCyan() { return Color("systemCyanColor"); }
    static Color systemIndigo() { return Color("systemIndigoColor"); }
    static Color systemPink() { return Color("systemPinkColor"); }
    static Color systemBrown() { return Color("systemBrownColor"); }
    // A fixed colour, the same in light and dark.
    static Color rgba(double red, double green, double blue, double alpha = 1);

    Color withAlphaComponent(double alpha) const { return Color(name_, alpha); }
    // What the colour is in a light or dark appearance: system colours and fixed ones always, asset colours
    // when the catalogue defines them (none otherwise). The alpha component multiplies the catalogue's.
    std::optional<RGBA> resolved(const TraitCollection& traits) const;
    const std::string& name() const { return name_; }
    double alpha() const { return alpha_; }
    foundation::Value encoded() const;
    friend bool operator==(const Color&, const Color&) = default;

private:
    std::string name_;
    double alpha_ = 1;
};

// The named colours of the app (its asset catalogue) and of the system, each with a light and a dark value.
class ColorCatalog {
public:
    static ColorCatalog& shared();
    // Defines (or redefines) an asset colour; without a dark value it is the same in both appearances.
    void define(const std::string& name, RGBA light, std::optional<RGBA> dark = std::nullopt);
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;
    // The names of the system colours, for a renderer that resolves colours itself.
    std::vector<std::string> systemNames() const;
    // The value of an asset or system colour name ("asset:Keyboard", "systemRedColor") in an appearance.
    std::optional<RGBA> lookup(const std::string& colorName, UserInterfaceStyle style) const;
    // Counts the definitions, so that a renderer sends the palette again only when it changed.
    std::uint64_t changeCount() const { return changeCount_; }

private:
    ColorCatalog();
    std::uint64_t changeCount_ = 0;
    struct Entry {
        RGBA light, dark;
    };
    std::map<std::string, Entry> assets_, system_;
};

enum class TextStyle { largeTitle, title1, title2, title3, headline, subheadline, body, callout, footnote, caption1, caption2 };
enum class FontWeight { regular, medium, semibold, bold };

struct Font {
    std::optional<TextStyle> textStyle;  // set for dynamic-type fonts
    std::optional<std::string> family;   // a named family ("JetBrains Mono"); the system font without one
    bool italic = false;
    CGFloat pointSize = 17;
    FontWeight weight = FontWeight::regular;
    bool monospaced = false;
    bool scaledForTextStyle = false;  // a fixed font scaled through font metrics

    static Font preferredFont(TextStyle style);
    static Font systemFont(CGFloat size, FontWeight weight = FontWeight::regular);
    static Font monospacedSystemFont(CGFloat size, FontWeight weight);
    // A font of a family; a family that is not installed falls back when drawn.
    static Font named(std::string family, CGFloat size);
    // The same font, bold (or not) and italic (or not).
    Font withTraits(bool bold, bool italic) const;
    bool isBold() const { return weight == FontWeight::bold; }
    std::string description() const;
    friend bool operator==(const Font&, const Font&) = default;
};

// Scales a fixed font with the user's text size for a text style.
struct FontMetrics {
    TextStyle textStyle;
    explicit FontMetrics(TextStyle style) : textStyle(style) {}
    Font scaledFont(Font font) const;
};

enum class SymbolScale { unspecified, small, medium, large };

struct SymbolConfiguration {
    SymbolScale scale = SymbolScale::unspecified;
    bool multicolor = false;
    std::optional<TextStyle> textStyle;
    static SymbolConfiguration withScale(SymbolScale scale) {
        SymbolConfiguration configuration;
        configuration.scale = scale;
        return configuration;
    }
    static SymbolConfiguration preferringMulticolor() {
        SymbolConfiguration configuration;
        configuration.multicolor = true;
        return configuration;
    }
    friend bool operator==(const SymbolConfiguration&, const SymbolConfiguration&) = default;
};

class Image {
public:
    static Image systemName(std::string name, SymbolConfiguration configuration = {});
    static Image named(std::string name);
    Image withConfiguration(SymbolConfiguration configuration) const;

    const std::string& name() const { return name_; }
    bool isSymbol() const { return isSymbol_; }
    const SymbolConfiguration& configuration() const { return configuration_; }
    std::string description() const;
    friend bool operator==(const Image&, const Image&) = default;

private:
    std::string name_;
    bool isSymbol_ = false;
    SymbolConfiguration configuration_;
};

enum class TextAlignment { left = 0, center = 1, right = 2, justified = 3, natural = 4 };
enum class LineBreakMode { byWordWrapping, byCharWrapping, byClipping, byTruncatingHead, byTruncatingTail, byTruncatingMiddle };

struct ParagraphStyle {
    TextAlignment alignment = TextAlignment::natural;
    LineBreakMode lineBreakMode = LineBreakMode::byWordWrapping;
    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// Styled text as runs; a run without attributes takes the label's own.
struct AttributedString {
    struct Run {
        std::string text;
        std::optional<Font> font;
        std::optional<Color> foregroundColor;
        std::optional<ParagraphStyle> paragraphStyle;
        friend bool operator==(const Run&, const Run&) = default;
    };
    std::vector<Run> runs;

    AttributedString() = default;
    explicit AttributedString(std::string text) { runs.push_back(Run{std::move(text), {}, {}, {}}); }
    AttributedString& append(Run run) {
        runs.push_back(std::move(run));
        return *this;
    }
    std::string string() const;
    foundation::Value encoded() const;
    friend bool operator==(const AttributedString&, const AttributedString&) = default;
};

std::string textStyleName(TextStyle style);

}  // namespace ui
