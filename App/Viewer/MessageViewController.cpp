#include "App/Viewer/MessageViewController.h"

#include "App/Model/Text.h"
#include "App/Viewer/TextFormatting.h"
#include "Platform/Dispatch/Dispatch.h"

namespace tarn {

namespace {

std::string_view asText(const foundation::Data& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The text of a rendered body: its printed form, else the bytes themselves when they are text, else nothing.
// The bytes are shared, not copied, by the text view's copies of its source.
EditorView::TextSource renderedText(std::optional<foundation::Data> bytes,
                                    std::optional<std::string> (*print)(std::string_view)) {
    if (!bytes) return [] { return std::string(); };
    return [bytes = std::make_shared<const foundation::Data>(std::move(*bytes)), print]() -> std::string {
        if (auto printed = print(asText(*bytes))) return std::move(*printed);
        return decodeUTF8Strict(asText(*bytes)).value_or("");
    };
}

}  // namespace

MessageViewController::MessageViewController(Settings& settingsValue)
    : settings(settingsValue), editorView(std::make_shared<EditorView>(settingsValue)) {
    ui::Weak<MessageViewController> weakSelf(this);
    editorView->sending = [weakSelf] {
        if (auto* self = weakSelf.get(); self && self->sending) self->sending();
    };
    editorView->updating = [weakSelf](const std::string& text) {
        if (auto* self = weakSelf.get(); self && self->updating) self->updating(text);
    };
    loadViewIfNeeded();
}

MessageViewController::~MessageViewController() { ui::printDeinit("MessageViewController"); }

void MessageViewController::loadView() {
    ui::ViewController::loadView();
    editorView->translatesAutoresizingMaskIntoConstraints = false;
    view().addSubview(editorView);
    ui::LayoutConstraint::activate({
        editorView->topAnchor().constraint(view().topAnchor()),
        editorView->leadingAnchor().constraint(view().leadingAnchor()),
        editorView->trailingAnchor().constraint(view().trailingAnchor()),
        editorView->bottomAnchor().constraint(view().bottomAnchor()),
    });
}

void MessageViewController::showRawRequestTextAsync(foundation::Data bytes, bool isEditable) {
    ui::Weak<MessageViewController> weakSelf(this);
    dispatch::asyncOnMain([weakSelf, bytes = std::move(bytes), isEditable]() mutable {
        if (auto* self = weakSelf.get()) self->showRawText(std::move(bytes), isEditable);
    });
}

void MessageViewController::showRawResponseTextAsync(foundation::Data bytes, bool isEditable) {
    showRawRequestTextAsync(std::move(bytes), isEditable);
}

void MessageViewController::showJSONAsync(std::optional<foundation::Data> bytes) {
    ui::Weak<MessageViewController> weakSelf(this);
    dispatch::asyncOnMain([weakSelf, bytes = std::move(bytes)]() mutable {
        if (auto* self = weakSelf.get()) self->showJSON(std::move(bytes));
    });
}

void MessageViewController::showXMLAsync(std::optional<foundation::Data> bytes) {
    ui::Weak<MessageViewController> weakSelf(this);
    dispatch::asyncOnMain([weakSelf, bytes = std::move(bytes)]() mutable {
        if (auto* self = weakSelf.get()) self->showXML(std::move(bytes));
    });
}

void MessageViewController::showRawText(foundation::Data bytes, bool isEditable) {
    const bool canEdit = isEditable && isValidUTF8(asText(bytes));
    // The same message shown again (its exchange completed or changed elsewhere, its mode picked again) leaves
    // the text as it is when nothing else was set since and the whole is in: a large body would be decoded again
    // and shown from its top, where the person was reading it. (A text shown whole is its bytes when they are
    // UTF-8; other bytes are shown anew.)
    if (rawShown_ && rawShown_->generation == editorView->textGeneration() && rawShown_->editable == canEdit &&
        editorView->textView->text.get() == asText(bytes))
        return;
    auto shared = std::make_shared<const foundation::Data>(std::move(bytes));
    // A large read-only message shows its first lines before the rest is decoded: the bytes up to a line break
    // decode as the whole's start does (a line break never lies inside a character).
    EditorView::StartSource start;
    if (!canEdit) {
        start = [shared](std::size_t size) -> std::optional<TextViewStateQueue::TextStart> {
            if (shared->size() <= size) return std::nullopt;
            const std::size_t cut = asText(*shared).rfind('\n', size);
            if (cut == std::string_view::npos) return std::nullopt;
            return TextViewStateQueue::TextStart{decodeUTF8Lossy(asText(*shared).substr(0, cut + 1)), shared->size()};
        };
    }
    editorView->setText([shared] { return decodeUTF8Lossy(*shared); }, EditorView::Language::http, std::move(start));
    editorView->setInteraction(canEdit ? EditorView::Interaction::editable : EditorView::Interaction::selectable);
    rawShown_ = RawShown{editorView->textGeneration(), canEdit};
}

void MessageViewController::showJSON(std::optional<foundation::Data> bytes) {
    editorView->setText(renderedText(std::move(bytes), &prettyPrintedJSON), EditorView::Language::json);
    editorView->setInteraction(EditorView::Interaction::selectable);
}

void MessageViewController::showXML(std::optional<foundation::Data> bytes) {
    editorView->setText(renderedText(std::move(bytes), &prettyPrintedXML), EditorView::Language::html);
    editorView->setInteraction(EditorView::Interaction::selectable);
}

}  // namespace tarn
