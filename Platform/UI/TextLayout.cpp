#include "Platform/UI/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include "Platform/Graphics/TextMetrics.h"

namespace ui {

namespace {

// Widths agree with the renderer's to a few hundredths of a point: a line is taken to fit only with a little
// room to spare, so that a line the renderer would wrap is never counted as one, and sizes round up.
constexpr double fitSlack = 0.05;

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
// Only a line feed ends a line, as browsers draw preformatted text: a carriage return (before a line feed or
// alone), a form feed and the Unicode line and paragraph separators stay on their line.
bool isBreak(char32_t c) { return c == U'\n'; }

struct Character {
    char32_t value;
    double width;  // points
    CGFloat lineHeight;
    std::size_t unit;  // UTF-16 offset in the joined text
};

std::vector<Character> characters(const std::vector<TextRun>& runs) {
    auto& metrics = graphics::TextMetrics::shared();
    std::vector<Character> result;
    std::size_t unit = 0;
    for (const auto& run : runs) {
        const auto request = fontRequest(run.font);
        const CGFloat height = lineHeight(run.font);
        for (std::size_t position = 0; position < run.text.size();) {
            const char32_t c = graphics::nextCharacter(run.text, position);
            const double width = isBreak(c) ? 0 : c == U'\t' ? 8 * metrics.advance(request, U' ') * run.font.pointSize
                                                              : metrics.advance(request, c) * run.font.pointSize;
            result.push_back({c, width, height, unit});
            unit += c > 0xffff ? 2 : 1;
        }
    }
    return result;
}

// Where lines may break, as offsets into the characters: each boundary after which a new segment starts.
std::vector<std::size_t> breakOpportunities(const std::vector<Character>& chars) {
    icu::UnicodeString text;
    std::vector<std::size_t> indexOfUnit;  // UTF-16 unit -> character
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const UChar32 c = static_cast<UChar32>(chars[i].value);
        text.append(c);
        indexOfUnit.push_back(i);
        if (c > 0xffff) indexOfUnit.push_back(i);
    }
    indexOfUnit.push_back(chars.size());
    std::vector<std::size_t> result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> lines(icu::BreakIterator::createLineInstance(icu::Locale::getEnglish(), status));
    if (U_FAILURE(status) || !lines) {
        // Without ICU's rules: break after spaces and line breaks.
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (isSpace(chars[i].value) || isBreak(chars[i].value)) result.push_back(i + 1);
        }
        if (result.empty() || result.back() != chars.size()) result.push_back(chars.size());
        return result;
    }
    lines->setText(text);
    for (int32_t at = lines->next(); at != icu::BreakIterator::DONE; at = lines->next()) {
        result.push_back(indexOfUnit[static_cast<std::size_t>(at)]);
    }
    if (result.empty() || result.back() != chars.size()) result.push_back(chars.size());
    return result;
}

}  // namespace

std::vector<std::string> missingFontFamilies() {
    std::vector<std::string> missing;
    for (const char* family : {systemFontFamily, monospacedFontFamily}) {
        if (!graphics::isFontFamilyInstalled(family)) missing.emplace_back(family);
    }
    return missing;
}

graphics::FontRequest fontRequest(const Font& font) {
    graphics::FontRequest request;
    request.bold = font.weight == FontWeight::semibold || font.weight == FontWeight::bold;
    request.italic = font.italic;
    if (font.family) {
        request.family = *font.family;
        request.fallbackFamily = monospacedFontFamily;
    } else if (font.monospaced) {
        request.family = monospacedFontFamily;
        request.fallbackFamily = "monospace";
    } else {
        request.family = systemFontFamily;
        request.fallbackFamily = "sans-serif";
    }
    return request;
}

CGFloat lineHeight(const Font& font) { return std::ceil(font.pointSize * 1.2 - 1e-9); }

std::string singleLine(std::string_view text) {
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return line;
}

namespace {
TextSize layOut(const std::vector<TextRun>& runs, CGFloat width, int maxLines);
}  // namespace

TextSize measureText(const std::vector<TextRun>& runs, CGFloat width, int maxLines) {
    // Screens measure the same texts over and over (a row's labels each time it shows): remember the recent
    // answers. Main thread only, as layout is.
    static std::unordered_map<std::string, TextSize> recent;
    std::string key = std::to_string(width) + '|' + std::to_string(maxLines);
    for (const auto& run : runs) {
        key += '|';
        key += run.font.description();
        key += '|';
        key += std::to_string(run.text.size());
        key += ':';
        key += run.text;
    }
    if (auto found = recent.find(key); found != recent.end()) return found->second;
    TextSize size = layOut(runs, width, maxLines);
    if (recent.size() > 8192) recent.clear();
    recent.emplace(std::move(key), size);
    return size;
}

namespace {
TextSize layOut(const std::vector<TextRun>& runs, CGFloat width, int maxLines) {
    const std::vector<Character> chars = characters(runs);
    TextSize size;
    if (chars.empty()) return size;
    const std::vector<std::size_t> ends = breakOpportunities(chars);
    const bool wraps = width > 0;

    // Each line's width (without the spaces hanging at its end) and height.
    std::vector<std::pair<double, CGFloat>> lines;
    std::vector<std::size_t> starts;  // character index where each line after the first starts
    double line = 0, pendingSpaces = 0;
    CGFloat lineTallest = 0;
    bool lineOpen = false;
    std::size_t next = 0;  // the character the next line would start at
    auto endLine = [&] {
        lines.emplace_back(line, lineTallest);
        starts.push_back(next);
        line = pendingSpaces = 0;
        lineTallest = 0;
        lineOpen = false;
    };
    auto fits = [&](double more) { return !wraps || line + pendingSpaces + more <= width - fitSlack; };

    std::size_t start = 0;
    for (std::size_t end : ends) {
        // A segment: its content, then spaces that hang at a line's end, maybe a line break.
        std::size_t contentEnd = end;
        bool hardBreak = false;
        while (contentEnd > start && isBreak(chars[contentEnd - 1].value)) {
            hardBreak = true;
            --contentEnd;
        }
        std::size_t spacesStart = contentEnd;
        while (spacesStart > start && isSpace(chars[spacesStart - 1].value)) --spacesStart;
        double content = 0, spaces = 0;
        CGFloat tallest = 0;
        for (std::size_t i = start; i < end; ++i) tallest = std::max(tallest, chars[i].lineHeight);
        for (std::size_t i = start; i < spacesStart; ++i) content += chars[i].width;
        for (std::size_t i = spacesStart; i < contentEnd; ++i) spaces += chars[i].width;

        next = start;
        if (lineOpen && !fits(content)) endLine();
        if (wraps && content > width - fitSlack) {
            // A word longer than a line breaks between its characters.
            for (std::size_t i = start; i < spacesStart; ++i) {
                next = i;
                if (lineOpen && !fits(chars[i].width)) endLine();
                line += pendingSpaces + chars[i].width;
                pendingSpaces = 0;
                lineTallest = std::max(lineTallest, chars[i].lineHeight);
                lineOpen = true;
            }
        } else {
            line += pendingSpaces + content;
            pendingSpaces = 0;
            lineTallest = std::max(lineTallest, tallest);
            lineOpen = true;
        }
        pendingSpaces += spaces;
        lineTallest = std::max(lineTallest, tallest);
        if (hardBreak) {
            // Spaces before a line break hang too; a break at the very end adds no line.
            pendingSpaces = 0;
            next = end;
            endLine();
        }
        start = end;
    }
    if (lineOpen) endLine();

    // Only the first lines show when their number is limited.
    if (maxLines > 0 && lines.size() > static_cast<std::size_t>(maxLines)) lines.resize(static_cast<std::size_t>(maxLines));
    // Breaks after every shown line but the last; a line break the text holds needs none of ours.
    for (std::size_t i = 0; i + 1 < lines.size() && i < starts.size(); ++i) {
        const std::size_t at = starts[i];
        if (at == 0 || at >= chars.size() || isBreak(chars[at - 1].value)) continue;
        size.breaks.push_back(chars[at].unit);
    }
    double widest = 0;
    for (const auto& [lineWidth, lineHeightValue] : lines) {
        widest = std::max(widest, lineWidth);
        size.height += lineHeightValue;
    }
    size.width = std::ceil(widest + fitSlack);
    size.lines = static_cast<int>(lines.size());
    return size;
}
}  // namespace

}  // namespace ui
