#pragma once
// The highlighted state of a text, prepared away from the main queue and installed in the text view later:
// the text with its runs of colour and font traits, from GrammarDeck's highlighter and a theme.
//
// Preparation is bounded so that a large or pathological body never costs more than a plain display: a text
// above kMaxHighlightedTextSize is not highlighted at all, and a highlighting that outlasts kMaxHighlightTime is
// dropped; either way the state holds the whole text without runs.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Viewer/EditorTheme.h"
#include "GrammarDeck/TreeSitterLanguage.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Controls.h"

namespace tarn {

// The grammar a text is highlighted with. XML uses the HTML grammar.
enum class EditorLanguage { http, json, html };

// A new language object with its queries read afresh.
grammardeck::TreeSitterLanguage makeLanguage(EditorLanguage language);

// Bytes [start, end) of the text in a colour (none: the theme's text colour) and font traits.
struct HighlightRun {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::optional<ui::Color> color;
    FontTraits traits;
    friend bool operator==(const HighlightRun&, const HighlightRun&) = default;
};

// `partial`: a large text's first lines only, the whole text's highlighting on its way.
enum class Highlighting { complete, tooLarge, timedOut, partial };

// How a state stands to the one installed before it: a text of its own; the first part of a large text (its
// first lines, decoded and broken into blocks ahead of the rest, which follows); or the whole text grown from the
// first part shown before it, its blocks continuing that part's.
enum class TextPart { whole, first, grown };

struct TextViewState {
    std::string text;
    // In text order, not overlapping; bytes outside every run take the theme's text colour.
    std::vector<HighlightRun> runs;
    std::shared_ptr<const EditorTheme> theme;
    EditorLanguage language = EditorLanguage::http;
    Highlighting highlighting = Highlighting::complete;
    // A large text's blocks, as a renderer is sent them (see ui::TextView), made with the text.
    std::shared_ptr<const ui::TextView::TextBlocks> blocks;
    TextPart part = TextPart::whole;
};

inline constexpr std::size_t kMaxHighlightedTextSize = std::size_t{2} << 20;
inline constexpr std::chrono::milliseconds kMaxHighlightTime{1500};
// A large text's first lines, up to this many bytes, are highlighted and shown before the whole text is.
inline constexpr std::size_t kFirstHighlightedSize = 32768;
// A large text's first part: about this many bytes from its start (more than ui::TextView::kLargeTextSize, so
// that it is sent in blocks as the whole is), shown before the rest is decoded.
inline constexpr std::size_t kFirstPartSize = std::size_t{256} << 10;
// A text of this many bytes or more, replaced by another, has the heap give its freed memory back to the system.
inline constexpr std::size_t kReleasedTextSize = std::size_t{1} << 20;

struct PreparationLimits {
    std::size_t maxHighlightedSize = kMaxHighlightedTextSize;
    std::chrono::steady_clock::duration maxHighlightTime = kMaxHighlightTime;
    // Non-zero cancels (set through std::atomic_ref from another thread).
    std::size_t* cancellationFlag = nullptr;
};

// The state of a text: highlighted with the language and its injections (the language catalog's), coloured by
// the theme. Nothing only when cancelled.
std::optional<TextViewState> prepareTextViewState(std::string text, std::shared_ptr<const EditorTheme> theme,
                                                  EditorLanguage language, const PreparationLimits& limits = {});

// A large text's state with the runs of its first lines only (up to kFirstHighlightedSize bytes, the last few
// left plain), highlighted on their own; nothing when the text has no line break there or when cancelled.
std::optional<TextViewState> firstLinesState(const std::string& text, std::shared_ptr<const EditorTheme> theme,
                                             EditorLanguage language, const PreparationLimits& limits = {});

// A text view's own serial queue of preparations: one runs at a time, and a newer preparation cancels every
// older one (a queued one never runs; a running one stops at its next look at the flag).
class TextViewStateQueue {
public:
    // Called on the queue's thread with the prepared state; never for a cancelled preparation. A large text that
    // is highlighted comes twice: first with the runs of its first lines (`Highlighting::partial`), then whole.
    using Completion = std::function<void(TextViewState)>;
    // Produces the text on the queue's thread (decoding and formatting a body are part of the preparation).
    using TextSource = std::function<std::string()>;
    // A text's start as its source would produce it: its lines within about `size` bytes, and a size the whole
    // text has at least (its bytes before decoding).
    struct TextStart {
        std::string text;
        std::size_t wholeSize = 0;
    };
    // The start of a text that can produce it cheaply (a body's first bytes decoded on their own); nothing when
    // the text is not longer than `size`.
    using StartSource = std::function<std::optional<TextStart>(std::size_t size)>;

    TextViewStateQueue() = default;
    // Cancels everything and waits for the running preparation to stop.
    ~TextViewStateQueue();

    // With `start`, a large text comes in parts: its first part (`TextPart::first`, from the start alone), then
    // the whole grown from it (`TextPart::grown`), then, when it is highlighted, the whole with its runs.
    void prepare(TextSource text, std::shared_ptr<const EditorTheme> theme, EditorLanguage language,
                 Completion completion, StartSource start = {});
    void cancelAll();
    // Gives the heap's freed memory back to the system on the queue's thread, after what is queued so far (called
    // when a large text was let go, so that what it built does not stay resident).
    void releaseFreedMemory();
    // Waits until every preparation queued so far has finished or stopped; for tests and benchmarks.
    void waitUntilIdle() { queue_.sync(); }

    PreparationLimits limits;
    // Whether the text view wraps lines (its large texts' blocks cut long lines then).
    bool wrapsLines = true;

private:
    struct Operation {
        std::size_t cancellationFlag = 0;
    };
    std::shared_ptr<Operation> current_;
    dispatch::SerialQueue queue_;
};

}  // namespace tarn
