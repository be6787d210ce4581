#pragma once
// The syntax-highlighting text view: the layer's text view with a theme, runs of colour and font traits from a
// prepared state, and the presentation settings of a code view (line numbers, invisible-character marks, page
// guide, whole-line selection, line endings, wrapping, overscroll, find). It draws nothing itself: the state is
// what a renderer reads.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Viewer/TextViewState.h"
#include "Platform/UI/Controls.h"

namespace tarn {

class HighlightedTextView : public ui::TextView {
public:
    enum class LineSelectionDisplayType { disabled, line, lineFragment };
    enum class LineEnding { lf, cr, crlf };

    std::string kind() const override { return "HighlightedTextView"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool wrapsLines() const override { return isLineWrappingEnabled; }

    // What a renderer draws of it marks it, as the text view's own fields do; new runs mark it too.
    ui::Tracked<std::shared_ptr<const EditorTheme>> theme{this};
    // The runs of the installed state; after an edit they lag until the text is highlighted again.
    const std::vector<HighlightRun>& runs() const { return runs_; }
    Highlighting highlighting() const { return highlighting_; }
    // Whether what is installed is a large text's first part, its rest on its way (the renderer says the view is
    // busy until it grew).
    bool showsFirstPart() const { return part_ == TextPart::first; }

    ui::Tracked<bool> showLineNumbers{this, false};
    ui::Tracked<bool> showTabs{this, false};
    ui::Tracked<bool> showSpaces{this, false};
    ui::Tracked<bool> showLineBreaks{this, false};
    ui::Tracked<bool> showSoftLineBreaks{this, false};
    ui::Tracked<bool> showPageGuide{this, false};
    int pageGuideColumn = 80;
    LineSelectionDisplayType lineSelectionDisplayType = LineSelectionDisplayType::disabled;
    LineEnding lineEndings = LineEnding::lf;
    ui::LineBreakMode lineBreakMode = ui::LineBreakMode::byWordWrapping;
    ui::Tracked<bool> isLineWrappingEnabled{this, true};
    double verticalOverscrollFactor = 0;
    bool isFindInteractionEnabled = false;
    std::optional<ui::Color> insertionPointColor;
    std::optional<ui::Color> selectionBarColor;
    std::optional<ui::Color> selectionHighlightColor;

    // Shows a prepared state: its text and runs, the caret at the start and no undo history.
    void install(TextViewState state);
    // The whole of a large text grown from the first part shown (see TextPart): its text, blocks and runs, with
    // the caret, the selection and the part drawn kept. False, changing nothing, when the text shown is not the
    // start of the state's (another text was shown meanwhile). Leaves the state's text moved out when true.
    bool grow(TextViewState& state);
    // New runs for the text as it stands (highlighting again after an edit).
    void replaceRuns(std::vector<HighlightRun> runs, Highlighting highlighting);

private:
    std::vector<HighlightRun> runs_;
    Highlighting highlighting_ = Highlighting::complete;
    TextPart part_ = TextPart::whole;
    // The runs as the renderer reads them, made once per installed state (a snapshot of the window encodes
    // them again and again): "start,end,look" triples in base 36, and the looks they name. Of a large text, only
    // the runs of the part sent, from its start, made again when another part is sent.
    struct EncodedRuns {
        std::string runs;
        foundation::Array looks;
        std::pair<std::size_t, std::size_t> part{0, 0};
    };
    mutable std::optional<EncodedRuns> encodedRuns_;
};

}  // namespace tarn
