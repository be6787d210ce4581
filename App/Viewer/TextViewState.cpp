#include "App/Viewer/TextViewState.h"

#include <atomic>
#include <map>
#include <utility>

#include "GrammarDeck/Highlighter.h"
#include "GrammarDeck/LanguageCatalog.h"
#include "GrammarDeck/Languages.h"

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
    TextViewState state{std::move(text), {}, std::move(theme), language, Highlighting::complete};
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

void TextViewStateQueue::prepare(TextSource text, std::shared_ptr<const EditorTheme> theme, EditorLanguage language,
                                 Completion completion) {
    cancelAll();
    auto operation = std::make_shared<Operation>();
    current_ = operation;
    PreparationLimits operationLimits = limits;
    operationLimits.cancellationFlag = &operation->cancellationFlag;
    queue_.async([operation, operationLimits, text = std::move(text), theme = std::move(theme), language,
                  completion = std::move(completion)] {
        if (isCancelled(operationLimits.cancellationFlag)) return;
        auto state = prepareTextViewState(text(), theme, language, operationLimits);
        if (state) completion(std::move(*state));
    });
}

}  // namespace tarn
