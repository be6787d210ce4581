#include "App/Viewer/HighlightedTextView.h"

namespace tarn {

void HighlightedTextView::install(TextViewState state) {
    text = std::move(state.text);
    runs_ = std::move(state.runs);
    highlighting_ = state.highlighting;
    setSelectedRange({0, 0});
    undoManager().removeAllActions();
}

void HighlightedTextView::replaceRuns(std::vector<HighlightRun> runs, Highlighting highlighting) {
    runs_ = std::move(runs);
    highlighting_ = highlighting;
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
    foundation::Array runs;
    runs.reserve(runs_.size());
    for (const HighlightRun& run : runs_) {
        foundation::Object encoded{{"start", static_cast<std::int64_t>(run.start)},
                                   {"end", static_cast<std::int64_t>(run.end)}};
        if (run.color) encoded.set("color", run.color->encoded());
        if (run.traits.bold) encoded.set("bold", true);
        if (run.traits.italic) encoded.set("italic", true);
        runs.emplace_back(std::move(encoded));
    }
    p.set("runs", std::move(runs));
    p.set("showLineNumbers", showLineNumbers);
    p.set("showInvisibles", foundation::Object{{"tabs", showTabs},
                                               {"spaces", showSpaces},
                                               {"lineBreaks", showLineBreaks},
                                               {"softLineBreaks", showSoftLineBreaks}});
    p.set("showPageGuide", showPageGuide);
    p.set("wrapsLines", isLineWrappingEnabled);
    p.set("selectable", isSelectable);
}

}  // namespace tarn
