// The split screen's side of the project's request editors: the editors menu of the sidebar, the editor rows,
// and the creation, editing, renaming, sorting and deletion of editors.
#include <algorithm>

#include "App/Shell/SplitController.h"
#include "App/Views/Alerts.h"
#include "App/Capture/ProjectEditors.h"
#include "App/Editor/EditorList.h"
#include "App/Editor/TargetController.h"
#include "Platform/UI/Interaction.h"

namespace tarn {

namespace {

constexpr std::string_view editorSymbol = "square.and.pencil";

}  // namespace

void SplitController::updateEditorsMenu() {
    using ui::Action;
    ui::Weak<SplitController> weak(this);
    auto run = [weak](void (SplitController::*operation)()) {
        return [weak, operation](Action&) {
            if (SplitController* self = weak.get()) (self->*operation)();
        };
    };
    const EditorSorting sorting = settings.editorSorting();
    const auto orderImage = ui::Image::systemName(sorting.order == EditorSorting::Order::ascending ? "chevron.up" : "chevron.down");
    auto byName = Action::make("Sort by Name", std::nullopt, run(&SplitController::sortEditorsByName));
    auto byDate = Action::make("Sort by Date", std::nullopt, run(&SplitController::sortEditorsByDate));
    auto& current = sorting.key == EditorSorting::Key::title ? byName : byDate;
    current->state = ui::MenuElementState::on;
    current->image = orderImage;

    const std::vector<Editor> editors = document()->project ? readableEditors(*document()->project) : std::vector<Editor>{};
    std::vector<std::shared_ptr<ui::MenuElement>> sections{
        ui::Menu::make("", {byName, byDate}, {.displayInline = true}),
        ui::Menu::make("",
                       {Action::make("Add Editor", ui::Image::systemName("plus"), run(&SplitController::newEditorFromTarget)),
                        Action::make("Paste from URL", ui::Image::systemName("doc.on.clipboard"),
                                     run(&SplitController::newEditorFromClipboard))},
                       {.displayInline = true}),
    };
    if (document()->project && !document()->project->editors.empty()) {
        auto deleteAll = Action::make("Delete All Editors...", ui::Image::systemName("trash"),
                                      run(&SplitController::confirmDeleteAllEditors));
        deleteAll->attributes = ui::MenuElementAttributes{.destructive = true};
        sections.push_back(ui::Menu::make("", {deleteAll}, {.displayInline = true}));
    }
    sections.push_back(ui::Menu::make(
        "", {Action::make("Close Document", ui::Image::systemName("xmark.circle"), run(&SplitController::close))},
        {.displayInline = true}));

    editorsMenuButton_ = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("ellipsis.circle"),
                                                     ui::Menu::make("", std::move(sections)));
    editorsMenuButton_->accessibilityLabel = "More";
    sidebar->navigationItem().setRightBarButtonItem(editorsMenuButton_);
    sidebar->update({Tool::history, Tool::websocket}, sortedEditors(editors, sorting), true);
}

void SplitController::sortEditorsByName() { sortEditors(EditorSorting::Key::title); }

void SplitController::sortEditorsByDate() { sortEditors(EditorSorting::Key::date); }

void SplitController::sortEditors(EditorSorting::Key key) {
    settings.setEditorSorting(nextSorting(settings.editorSorting(), key));
    updateEditorsMenu();
}

void SplitController::newEditorFromTarget() {
    auto target = std::make_shared<TargetController>(std::nullopt);
    target->updating = [weak = ui::Weak<SplitController>(this)](const HTTP::Target& chosen) {
        SplitController* self = weak.get();
        if (!self) return;
        self->addEditor(chosen, Editor::Message::defaultRequest(chosen.host, "/", self->settings.editorConnectionClose()));
    };
    present(std::make_shared<ui::NavigationController>(target), true);
}

void SplitController::newEditorFromClipboard() {
    const auto& text = ui::Pasteboard::general().string;
    if (!text) return;
    const auto pasted = pastedTarget(*text);
    if (!pasted) return;
    addEditor(pasted->target,
              Editor::Message::defaultRequest(pasted->hostHeader, pasted->path, settings.editorConnectionClose()));
}

void SplitController::editRequest(const Entry& entry) {
    HTTP::Request request = entry.transaction.request;
    if (settings.editorConnectionClose()) setValue(request.headers, "close", "connection");
    // A body file's bytes arrive on the document's file queue; the project changes on the main queue only.
    document()->requestData(request, [weak = ui::Weak<SplitController>(this), target = entry.transaction.target](foundation::Data bytes) {
        dispatch::asyncOnMain([weak, target, bytes = std::move(bytes)]() mutable {
            if (SplitController* self = weak.get()) self->addEditor(target, Editor::Message{std::move(bytes)});
        });
    });
}

void SplitController::editEntry(const foundation::UUID& uuid) {
    capture->entryStore()->run([uuid](EntryStore& store) { return store.entry(uuid); },
                               [weak = ui::Weak<SplitController>(this)](std::optional<Entry> entry) {
                                   SplitController* self = weak.get();
                                   if (self && entry) self->editRequest(*entry);
                               });
}

void SplitController::addEditor(std::optional<HTTP::Target> target, Editor::Message message) {
    Project* project = document()->project ? &*document()->project : nullptr;
    if (!project) return;
    const Editor editor = makeEditor(*project, std::move(target), std::move(message));
    project->editors.push_back(editor);
    editorsChanged();
    sidebar->select(Sidebar::Item::editor({editor.id, editor.title, std::string(editorSymbol)}));
}

void SplitController::updateEditor(const Editor& edited) {
    Editor* stored = document()->project ? findEditor(*document()->project, edited.id) : nullptr;
    if (!stored) return;
    *stored = edited;
    editorsChanged();
}

void SplitController::renameEditor(const Sidebar::Item& item) {
    const Sidebar::Model* model = item.editorModel();
    if (!model || !document()->project) return;
    const Editor* editor = findEditor(*document()->project, model->id);
    if (!editor) return;
    // The editor is looked up again by id on OK: the list may have changed while the prompt was open.
    showTextFieldAlert(*this, "Rename Editor", std::nullopt, editor->title, std::nullopt,
                       ui::TextAutocapitalizationType::sentences, ui::KeyboardType::standard, nullptr,
                       [weak = ui::Weak<SplitController>(this), id = model->id](std::string title) {
                           SplitController* self = weak.get();
                           if (!self || !self->document()->project) return;
                           Editor* renamed = findEditor(*self->document()->project, id);
                           if (!renamed) return;
                           renamed->title = std::move(title);
                           self->editorsChanged();
                       });
}

void SplitController::deleteEditor(const Sidebar::Item& item) {
    const Sidebar::Model* model = item.editorModel();
    if (!model || !document()->project) return;
    if (!removeEditor(*document()->project, model->id)) return;
    editorsChanged();
    if (readableEditors(*document()->project).empty()) sidebar->select(Sidebar::Item::tool(Tool::history));
}

void SplitController::confirmDeleteAllEditors() {
    showConfirmation(*this, "Delete all editors", "All editor messages will be deleted. This action cannot be undone.",
                     "Delete", ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<SplitController>(this)](ui::AlertAction&) {
                         if (SplitController* self = weak.get()) self->deleteAllEditors();
                     });
}

void SplitController::deleteAllEditors() {
    if (document()->project) document()->project->editors.clear();
    editorsChanged();
    sidebar->select(Sidebar::Item::tool(Tool::history));
}

void SplitController::markChanged() { document()->updateChangeCount(); }

void SplitController::editorsChanged() {
    markChanged();
    tabBar->editorsController->reloadEditors();
    updateEditorsMenu();
}

}  // namespace tarn
