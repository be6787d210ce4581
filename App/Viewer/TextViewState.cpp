#include "App/Viewer/TextViewState.h"

#include <atomic>
#include <map>
#include <utility>

#include "GrammarDeck/Highlighter.h"
#include "GrammarDeck/LanguageCatalog.h"
#include "GrammarDeck/Languages.h"
#include "Platform/Foundation/Memory.h"

namespace tarn {

namespace {

bool isCancelled(std::size_t* flag) {
    return flag && std::atomic_ref<std::size_t>(*flag).load(std::memory_order_relaxed) != 0;
}

std::vector<HighlightRun> runsOf(const std::vector<grammardeck::Highlight>& highlights, const EditorTheme& theme) {
    struct Look {
        std::optional<ui::Color> color;
        FontTraits traits;
    };
    std::map<std::string, Look, std::less<>> looks;
    std::vector<HighlightRun> runs;
    for (const auto& highlight : highlights) {
        auto found = looks.find(highlight.captureName);
        if (found == looks.end())
            found = looks.emplace(highlight.captureName,
                                  Look{theme.color(highlight.captureName), theme.fontTraits(highlight.captureName)})
                        .first;
        const Look& look = found->second;
        if (!look.color && look.traits == FontTraits{}) continue;
        if (!runs.empty() && runs.back().end == highlight.start && runs.back().color == look.color &&
            runs.back().traits == look.traits) {
            runs.back().end = highlight.end;
            continue;
        }
        runs.push_back({highlight.start, highlight.end, look.color, look.traits});
    }
    return runs;
}

}  // namespace

std::optional<TextViewState> firstLinesState(const std::string& text, std::shared_ptr<const EditorTheme> theme,
                                             EditorLanguage language, const PreparationLimits& limits) {
    const std::size_t cut = text.rfind('\n', kFirstHighlightedSize);
    if (cut == std::string::npos || cut + 1 >= text.size()) return std::nullopt;
    auto first = prepareTextViewState(text.substr(0, cut + 1), theme, language, limits);
    if (!first) return std::nullopt;
    // The grammar saw the first lines end where the text goes on: their last lines may be coloured otherwise
    // than in the whole, so they stay plain until it is highlighted.
    std::size_t keepBefore = cut;
    for (int line = 0; line < 10 && keepBefore > 0; ++line) {
        const std::size_t previous = text.rfind('\n', keepBefore - 1);
        keepBefore = previous == std::string::npos ? 0 : previous;
    }
    std::erase_if(first->runs, [keepBefore](const HighlightRun& run) { return run.end > keepBefore; });
    first->text = text;
    first->highlighting = Highlighting::partial;
    return first;
}

namespace {

// The first part of a large text from its start: the lines of the start's blocks that the whole text shares,
// their first lines highlighted on their own when the whole will be. Nothing when the start is too short to be
// shown in blocks, or when cancelled.
std::optional<TextViewState> firstPartState(const TextViewStateQueue::TextStart& start,
                                            std::shared_ptr<const EditorTheme> theme, EditorLanguage language,
                                            bool wraps, const PreparationLimits& limits) {
    auto blocks = ui::TextView::makeFirstTextBlocks(start.text, wraps);
    if (!blocks || blocks->text.size() <= ui::TextView::kLargeTextSize) return std::nullopt;
    std::optional<TextViewState> state;
    if (start.wholeSize <= limits.maxHighlightedSize) {
        state = firstLinesState(blocks->text, theme, language, limits);
        if (!state && isCancelled(limits.cancellationFlag)) return std::nullopt;
    }
    if (!state) {
        const auto highlighting =
            start.wholeSize <= limits.maxHighlightedSize ? Highlighting::partial : Highlighting::tooLarge;
        state = TextViewState{blocks->text, {}, std::move(theme), language, highlighting, nullptr};
    }
    state->blocks = std::move(blocks);
    state->part = TextPart::first;
    return state;
}

}  // namespace

grammardeck::TreeSitterLanguage makeLanguage(EditorLanguage language) {
    switch (language) {
        case EditorLanguage::http: return grammardeck::httpLanguage();
        case EditorLanguage::json: return grammardeck::jsonLanguage();
        case EditorLanguage::html: return grammardeck::htmlLanguage();
    }
    return grammardeck::httpLanguage();
}

std::optional<TextViewState> prepareTextViewState(std::string text, std::shared_ptr<const EditorTheme> theme,
                                                  EditorLanguage language, const PreparationLimits& limits) {
    if (isCancelled(limits.cancellationFlag)) return std::nullopt;
    TextViewState state{std::move(text), {}, std::move(theme), language, Highlighting::complete, nullptr};
    if (state.text.size() > limits.maxHighlightedSize) {
        state.highlighting = Highlighting::tooLarge;
        return state;
    }
    const LanguageCatalog catalog;
    const grammardeck::HighlightLimits highlightLimits{
        .deadline = std::chrono::steady_clock::now() + limits.maxHighlightTime,
        .cancellationFlag = limits.cancellationFlag};
    auto highlights = grammardeck::highlight(
        state.text, makeLanguage(language), [&catalog](std::string_view name) { return catalog.language(name); },
        highlightLimits);
    if (isCancelled(limits.cancellationFlag)) return std::nullopt;
    if (!highlights) {
        state.highlighting = Highlighting::timedOut;
        return state;
    }
    state.runs = runsOf(*highlights, *state.theme);
    return state;
}

TextViewStateQueue::~TextViewStateQueue() { cancelAll(); }

void TextViewStateQueue::cancelAll() {
    if (current_) std::atomic_ref<std::size_t>(current_->cancellationFlag).store(1, std::memory_order_relaxed);
}

void TextViewStateQueue::releaseFreedMemory() {
    queue_.async([] { foundation::releaseFreedMemory(); });
}

void TextViewStateQueue::prepare(TextSource text, std::shared_ptr<const EditorTheme> theme, EditorLanguage language,
                                 Completion completion, StartSource start) {
    cancelAll();
    auto operation = std::make_shared<Operation>();
    current_ = operation;
    PreparationLimits operationLimits = limits;
    operationLimits.cancellationFlag = &operation->cancellationFlag;
    queue_.async([operation, operationLimits, text = std::move(text), theme = std::move(theme), language,
                  wraps = wrapsLines, completion = std::move(completion), start = std::move(start)] {
        if (isCancelled(operationLimits.cancellationFlag)) return;
        // A large text's first screen costs what its first part does: that part is shown before the rest is
        // decoded and broken into blocks.
        std::shared_ptr<const ui::TextView::TextBlocks> firstBlocks;
        std::vector<HighlightRun> firstRuns;
        if (start) {
            if (auto begun = start(kFirstPartSize)) {
                if (auto first = firstPartState(*begun, theme, language, wraps, operationLimits)) {
                    firstBlocks = first->blocks;
                    firstRuns = first->runs;
                    completion(std::move(*first));
                } else if (isCancelled(operationLimits.cancellationFlag)) {
                    return;
                }
            }
        }
        std::string whole = text();
        if (isCancelled(operationLimits.cancellationFlag)) return;
        std::shared_ptr<const ui::TextView::TextBlocks> blocks;
        if (firstBlocks && whole.starts_with(firstBlocks->text)) {
            // The whole grows from the part shown: its blocks continue the part's, and the first lines keep their
            // colours until the whole is highlighted.
            blocks = ui::TextView::continueTextBlocks(*firstBlocks, whole);
            if (whole.size() > operationLimits.maxHighlightedSize) {
                completion(TextViewState{std::move(whole), {}, theme, language, Highlighting::tooLarge,
                                         std::move(blocks), TextPart::grown});
                return;
            }
            completion(TextViewState{whole, std::move(firstRuns), theme, language, Highlighting::partial, blocks,
                                     TextPart::grown});
        } else if (whole.size() > ui::TextView::kLargeTextSize) {
            blocks = ui::TextView::makeTextBlocks(whole, wraps);
            // The first lines show at once, highlighted on their own; the whole text's colours follow.
            if (whole.size() <= operationLimits.maxHighlightedSize) {
                if (auto first = firstLinesState(whole, theme, language, operationLimits)) {
                    first->blocks = blocks;
                    completion(std::move(*first));
                }
            }
        }
        auto state = prepareTextViewState(std::move(whole), theme, language, operationLimits);
        if (!state) return;
        state->blocks = std::move(blocks);
        completion(std::move(*state));
    });
}

}  // namespace tarn
