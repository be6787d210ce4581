#include "App/Viewer/EditorView.h"

#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

EditorView::EditorView(Settings& settingsValue)
    : settings(settingsValue),
      textView(std::make_shared<HighlightedTextView>()),
      inputAccessory(std::make_shared<SendInputView>()),
      theme(std::make_shared<XcodeTheme>(ui::Font::monospacedSystemFont(14, ui::FontWeight::regular))) {
    ui::Weak<EditorView> weakSelf(this);
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedAppearance),
                                                        [weakSelf](const ui::Notification&) {
                                                            if (auto* self = weakSelf.get()) self->applyTheme();
                                                        });
    defineAction("updatedAppearanceWith:", [this](ui::Sender) { applyTheme(); });

    textView->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(textView);
    ui::LayoutConstraint::activate({
        textView->topAnchor().constraint(topAnchor()),
        textView->leadingAnchor().constraint(leadingAnchor()),
        textView->trailingAnchor().constraint(trailingAnchor()),
        textView->bottomAnchor().constraint(bottomAnchor()),
    });

    HighlightedTextView& view = *textView;
    view.textContainerInset = {10, 10, 10, 10};
    view.isScrollEnabled = true;
    view.isDirectionalLockEnabled = true;
    view.alwaysBounceVertical = true;
    view.verticalOverscrollFactor = 0.1;
    view.showTabs = view.showSpaces = view.showLineBreaks = view.showSoftLineBreaks = true;
    view.showPageGuide = false;
    view.showLineNumbers = true;
    view.lineSelectionDisplayType = HighlightedTextView::LineSelectionDisplayType::line;
    view.lineEndings = HighlightedTextView::LineEnding::crlf;
    view.lineBreakMode = ui::LineBreakMode::byCharWrapping;
    view.autocapitalizationType = ui::TextAutocapitalizationType::none;
    view.autocorrectionType = ui::TextTriState::no;
    view.keyboardType = ui::KeyboardType::standard;
    view.returnKeyType = ui::ReturnKeyType::standard;
    view.smartDashesType = ui::TextTriState::no;
    view.smartQuotesType = ui::TextTriState::no;
    view.smartInsertDeleteType = ui::TextTriState::no;
    view.spellCheckingType = ui::TextTriState::no;
    view.delegate = this;
    view.isFindInteractionEnabled = true;

    // The accessory lives inside this view's text view: its callbacks must not keep the view alive.
    inputAccessory->hiding = [weakSelf] {
        if (auto* self = weakSelf.get()) self->textView->resignFirstResponder();
    };
    inputAccessory->sending = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->sending) self->sending();
    };
    inputAccessory->inserting = [weakSelf](const std::string& text) {
        if (auto* self = weakSelf.get()) self->textView->insertText(text);
    };

    applyTheme();
}

EditorView::~EditorView() { ui::NotificationCenter::defaultCenter().removeObserver(this); }

std::string_view EditorView::fontFamily(EditorFont font) {
    switch (font) {
        case EditorFont::firaCode: return "Fira Code";
        case EditorFont::iaWriterMono: return "iA Writer Mono S";
        case EditorFont::ibmPlexMono: return "IBM Plex Mono";
        case EditorFont::jetbrainsMono: return "JetBrains Mono";
        case EditorFont::menlo: return "Menlo";
        case EditorFont::monaspaceNeon: return "Monaspace Neon";
        case EditorFont::notoMono: return "Noto Mono";
        case EditorFont::recMonoDuotone: return "Rec Mono Duotone";
        case EditorFont::sourceCodePro: return "Source Code Pro";
    }
    return "Menlo";
}

ui::Font EditorView::makeFont() const {
    const auto size = static_cast<ui::CGFloat>(settings.appearanceFontSize());
    if (settings.appearanceSystemFont()) return ui::Font::monospacedSystemFont(size, ui::FontWeight::regular);
    return ui::FontMetrics(ui::TextStyle::body)
        .scaledFont(ui::Font::named(std::string(fontFamily(settings.appearanceFont())), size));
}

std::shared_ptr<const EditorTheme> EditorView::makeTheme() const {
    const bool isDark = ui::TraitCollection::current().userInterfaceStyle == ui::UserInterfaceStyle::dark;
    return makeEditorTheme(settings.appearanceEditorTheme(), isDark, makeFont());
}

void EditorView::traitCollectionDidChange(const ui::TraitCollection& previous) {
    ui::View::traitCollectionDidChange(previous);
    if (traitCollection().hasDifferentColorAppearance(previous)) applyTheme();
}

void EditorView::applyTheme() {
    theme = makeTheme();
    textView->theme = theme;
    textView->backgroundColor = theme->backgroundColor;
    textView->insertionPointColor = theme->textColor;
    textView->selectionBarColor = theme->textColor;
    textView->selectionHighlightColor = theme->textColor.withAlphaComponent(0.2);
    textView->showLineNumbers = settings.appearanceShowLineNumbers();
    const bool showsInvisibles = settings.appearanceShowInvisibleCharacters();
    textView->showTabs = textView->showSpaces = textView->showLineBreaks = showsInvisibles;
    textView->isLineWrappingEnabled = settings.appearanceWrapLines();
    // The text on its way, or else the shown one, takes the new theme's colours.
    if (pending_) prepare(pending_->source, pending_->language, false, pending_->start);
    else if (!textView->text.empty()) prepare([text = textView->text] { return text; }, editLanguage_, true);
}

void EditorView::setText(std::string text, Language language) {
    setText([text = std::make_shared<const std::string>(std::move(text))] { return *text; }, language);
}

void EditorView::setText(TextSource text, Language language, StartSource start) {
    editLanguage_ = language;
    pending_ = PendingText{text, language, start};
    prepare(std::move(text), language, false, std::move(start));
}

void EditorView::prepare(TextSource text, Language language, bool isEdit, StartSource start) {
    const std::uint64_t generation = ++generation_;
    ui::Weak<EditorView> weakSelf(this);
    queue_.wrapsLines = textView->isLineWrappingEnabled;
    queue_.prepare(std::move(text), theme, language, [weakSelf, generation, isEdit](TextViewState state) {
        dispatch::asyncOnMain([weakSelf, generation, isEdit, state = std::move(state)]() mutable {
            EditorView* self = weakSelf.get();
            // A later text, edit or theme has superseded this one.
            if (!self || self->generation_ != generation) return;
            self->install(std::move(state), isEdit);
        });
    }, std::move(start));
}

void EditorView::install(TextViewState state, bool isEdit) {
    if (isEdit) {
        if (textView->text == state.text) textView->replaceRuns(std::move(state.runs), state.highlighting);
        return;
    }
    // The whole of a large text whose first part is shown grows from it in place: what shows, the scroll
    // position and the selection stay (a text edited or replaced meanwhile is shown afresh below).
    if (state.part == TextPart::grown && !textView->isEditable && textView->grow(state)) {
        // From here a new theme colours the text shown, as it does once a text is installed whole.
        pending_.reset();
        return;
    }
    // An editable text is shown whole only: what is typed into a first part would be lost when the rest came.
    if (state.part == TextPart::first && textView->isEditable) return;
    if (state.part != TextPart::first) pending_.reset();
    // The same text again (the editor shown anew) only takes its colours: the caret, the selection, the undo
    // history and the scroll position of someone typing into it stay.
    if (textView->text == state.text) {
        textView->replaceRuns(std::move(state.runs), state.highlighting);
        return;
    }
    textView->layoutIfNeeded();
    textView->setContentOffset({textView->contentOffset().x, -textView->safeAreaInsets().top});
    // What a large text built (its text, runs and blocks) is let go here; its pages go back to the system.
    const bool replacesLarge = textView->text.size() >= kReleasedTextSize;
    textView->install(std::move(state));
    if (replacesLarge) queue_.releaseFreedMemory();
}

void EditorView::setInteraction(Interaction interaction) {
    const bool isPhone = ui::Device::current().userInterfaceIdiom == ui::Device::UserInterfaceIdiom::phone;
    textView->isEditable = interaction == Interaction::editable;
    textView->isSelectable = interaction != Interaction::none;
    textView->inputAccessoryView = interaction == Interaction::editable && isPhone ? inputAccessory : nullptr;
    textView->showsVerticalScrollIndicator = textView->showsHorizontalScrollIndicator = interaction != Interaction::none;
}

void EditorView::textViewDidChange(ui::TextView&) {
    if (updating) updating(textView->text);
    // What the person typed wins over a text still on its way (it was passed on as the message's text above):
    // that text never replaces the edit, and the edit is highlighted instead.
    pending_.reset();
    prepare([text = textView->text] { return text; }, editLanguage_, true);
}

}  // namespace tarn
