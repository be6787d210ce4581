#include "App/Viewer/HighlightedTextView.h"

#include <algorithm>
#include <charconv>

namespace tarn {

namespace {

void appendBase36(std::string& out, std::uint32_t value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value, 36);
    out.append(digits, result.ptr);
}

}  // namespace

void HighlightedTextView::install(TextViewState state) {
    text = std::move(state.text);
    setTextBlocks(std::move(state.blocks));
    runs_ = std::move(state.runs);
    highlighting_ = state.highlighting;
    part_ = state.part;
    encodedRuns_.reset();
    markChanged();
    setSelectedRange({0, 0});
    undoManager().removeAllActions();
}

bool HighlightedTextView::grow(TextViewState& state) {
    const auto shown = largeTextBlocks();
    if (!shown || !state.blocks || state.blocks->identity != shown->identity || !state.text.starts_with(text.get()))
        return false;
    // A text set anew puts the caret at its end: the selection in the part stays where it was.
    const ui::TextRange selection = selectedRange();
    text = std::move(state.text);
    setSelectedRange(selection);
    setGrownTextBlocks(std::move(state.blocks));
    runs_ = std::move(state.runs);
    highlighting_ = state.highlighting;
    part_ = TextPart::grown;
    encodedRuns_.reset();
    markChanged();
    return true;
}

void HighlightedTextView::replaceRuns(std::vector<HighlightRun> runs, Highlighting highlighting) {
    runs_ = std::move(runs);
    highlighting_ = highlighting;
    encodedRuns_.reset();
    markChanged();
}

void HighlightedTextView::encodeProperties(foundation::Object& p) const {
    ui::TextView::encodeProperties(p);
    if (theme) {
        p.set("theme", std::string(theme->name()));
        // The text is drawn in the theme's font (the settings' font and size), not the text view's own.
        p.set("font", theme->font.description());
        p.set("textColor", theme->textColor.encoded());
        p.set("lineNumberColor", theme->lineNumberColor.encoded());
        p.set("gutterBackgroundColor", theme->gutterBackgroundColor.encoded());
    }
    if (backgroundColor) p.set("backgroundColor", backgroundColor->encoded());
    // A large text is sent in parts (see ui::TextView): the runs of the part sent, its first byte at 0.
    std::pair<std::size_t, std::size_t> part{0, text.size()};
    if (const auto blocks = largeTextBlocks()) {
        const auto [first, last] = renderedBlocks();
        part = {blocks->starts[first], blocks->starts[last]};
    }
    if (!encodedRuns_ || encodedRuns_->part != part) {
        EncodedRuns encoded;
        encoded.part = part;
        auto run = std::lower_bound(runs_.begin(), runs_.end(), part.first,
                                    [](const HighlightRun& r, std::size_t at) { return r.end <= at; });
        std::vector<std::pair<std::optional<ui::Color>, FontTraits>> looks;
        for (; run != runs_.end() && run->start < part.second; ++run) {
            std::size_t look = 0;
            while (look < looks.size() && !(looks[look].first == run->color && looks[look].second == run->traits)) ++look;
            if (look == looks.size()) {
                looks.emplace_back(run->color, run->traits);
                foundation::Object described;
                if (run->color) described.set("color", run->color->encoded());
                if (run->traits.bold) described.set("bold", true);
                if (run->traits.italic) described.set("italic", true);
                encoded.looks.emplace_back(std::move(described));
            }
            const std::size_t start = std::max<std::size_t>(run->start, part.first) - part.first;
            const std::size_t end = std::min<std::size_t>(run->end, part.second) - part.first;
            if (!encoded.runs.empty()) encoded.runs += ',';
            appendBase36(encoded.runs, static_cast<std::uint32_t>(start));
            encoded.runs += ',';
            appendBase36(encoded.runs, static_cast<std::uint32_t>(end));
            encoded.runs += ',';
            appendBase36(encoded.runs, static_cast<std::uint32_t>(look));
        }
        encodedRuns_ = std::move(encoded);
    }
    p.set("runs", encodedRuns_->runs);
    p.set("runLooks", encodedRuns_->looks);
    p.set("showLineNumbers", showLineNumbers.get());
    p.set("showInvisibles", foundation::Object{{"tabs", showTabs.get()},
                                               {"spaces", showSpaces.get()},
                                               {"lineBreaks", showLineBreaks.get()},
                                               {"softLineBreaks", showSoftLineBreaks.get()}});
    p.set("showPageGuide", showPageGuide.get());
    p.set("wrapsLines", isLineWrappingEnabled.get());
    p.set("selectable", isSelectable.get());
    if (showsFirstPart()) p.set("busy", true);
}

}  // namespace tarn
