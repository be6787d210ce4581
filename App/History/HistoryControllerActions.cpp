// The compact history's actions on one entry: the row's context menu and swipe actions, and every operation they
// and the detail screen start. Each works on the entry as it was when its menu, swipe or detail was made; the
// store finds its own version by UUID.
#include <exception>

#include "App/History/EntryOperations.h"
#include "App/History/HistoryController.h"
#include "App/History/NotesController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Views/Alerts.h"
#include "App/Capture/ProjectEditors.h"
#include "App/Viewer/CopyAsTextActivity.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

std::shared_ptr<ui::Menu> inlineSection(std::vector<std::shared_ptr<ui::MenuElement>> children) {
    return ui::Menu::make("", std::move(children), {.displayInline = true});
}

}  // namespace

std::optional<ui::ContextMenuConfiguration> HistoryController::contextMenuConfigurationForRowAt(ui::TableView&,
                                                                                               const ui::IndexPath& indexPath,
                                                                                               ui::CGPoint) {
    auto row = dataSource->itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    ui::ContextMenuConfiguration configuration;
    configuration.identifier = row->entry->uuid.uuidString();
    configuration.actionProvider = [weak = ui::Weak<HistoryController>(this), row = *row](std::vector<std::shared_ptr<ui::MenuElement>>) {
        HistoryController* self = weak.get();
        return self ? self->contextMenu(row) : nullptr;
    };
    return configuration;
}

std::shared_ptr<ui::Menu> HistoryController::contextMenu(const Row& row) {
    ui::Weak<HistoryController> weak(this);
    const Entry entry = *row.entry;
    auto act = [weak, entry](std::string title, std::optional<std::string> symbol, void (HistoryController::*operation)(const Entry&)) {
        return ui::Action::make(std::move(title), symbol ? std::optional(ui::Image::systemName(*symbol)) : std::nullopt,
                                [weak, entry, operation](ui::Action&) {
                                    if (HistoryController* self = weak.get()) (self->*operation)(entry);
                                });
    };
    auto share = [weak, uri = entry.transaction.request.uri](const char* title, std::optional<Family> family, HTTP::Body body) {
        return ui::Action::make(title, ui::Image::systemName("square.and.arrow.up"), [weak, uri, family, body](ui::Action&) {
            if (HistoryController* self = weak.get()) self->shareBody(uri, family, body);
        });
    };
    std::vector<std::shared_ptr<ui::MenuElement>> shares;
    const HTTP::Request& request = entry.transaction.request;
    if (!request.body.isNone()) shares.push_back(share("Request Body", request.family, request.body));
    if (const auto& response = entry.transaction.response; response && !response->body.isNone())
        shares.push_back(share("Response Body", response->family, response->body));

    std::vector<std::shared_ptr<ui::MenuElement>> flags;
    for (Flag flag : allFlags) flags.push_back(flagAction(flag, row));
    flags.push_back(inlineSection({ui::Action::make("Clear Flag", std::nullopt, [weak, entry](ui::Action&) {
        if (HistoryController* self = weak.get()) self->setFlag(std::nullopt, entry);
    })}));

    auto remove = act("Delete Message", "trash", &HistoryController::deleteEntry);
    remove->attributes = ui::MenuElementAttributes{.destructive = true};
    auto clear = ui::Action::make("Clear History...", std::nullopt, [weak](ui::Action&) {
        if (HistoryController* self = weak.get()) self->confirmClearHistory();
    });
    clear->attributes = ui::MenuElementAttributes{.destructive = true};
    return ui::Menu::make(
        "", {inlineSection({ui::Action::make("Copy URL", ui::Image::systemName("doc.on.doc"), [entry](ui::Action&) { copyURL(entry); })}),
             ui::Menu::make("Share", std::move(shares), {}, ui::Image::systemName("square.and.arrow.up")),
             inlineSection({act("Edit Request", "square.and.pencil", &HistoryController::editRequest),
                            act("Add Match Rule", "wrench.adjustable", &HistoryController::addMatchRule),
                            act("Filter by Host", "line.3.horizontal.decrease", &HistoryController::filterByHost)}),
             inlineSection({act("Add Notes", "note.text", &HistoryController::addNotes),
                            ui::Menu::make("Flag", std::move(flags), {}, ui::Image::systemName("flag"))}),
             inlineSection({remove, clear})});
}

std::shared_ptr<ui::Action> HistoryController::flagAction(Flag flag, const Row& row) {
    auto action = ui::Action::make(std::string(tarn::title(flag)), ui::Image::systemName("flag"),
                                   [weak = ui::Weak<HistoryController>(this), flag, entry = *row.entry](ui::Action&) {
                                       if (HistoryController* self = weak.get()) self->setFlag(flag, entry);
                                   });
    if (ui::Device::current().isAtLeast(17)) action->selectedImage = ui::Image::systemName("flag.fill");
    action->state = row.entry->flag == flag ? ui::MenuElementState::on : ui::MenuElementState::off;
    return action;
}

std::optional<ui::SwipeActionsConfiguration> HistoryController::leadingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                                         const ui::IndexPath& indexPath) {
    auto row = dataSource->itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    ui::Weak<HistoryController> weak(this);
    const Entry entry = *row->entry;
    // Both report completion first, so the swipe closes at once.
    auto flag = ui::ContextualAction::make(ui::ContextualActionStyle::normal, "Flag",
                                           [weak, entry](ui::ContextualAction&, ui::View&, std::function<void(bool)> completion) {
                                               completion(true);
                                               if (HistoryController* self = weak.get()) self->setFlag(self->currentFlag, entry);
                                           });
    flag->image = ui::Image::systemName("flag.fill");
    flag->backgroundColor = ui::Color(color(currentFlag));
    auto edit = ui::ContextualAction::make(ui::ContextualActionStyle::normal, "Edit Request",
                                           [weak, entry](ui::ContextualAction&, ui::View&, std::function<void(bool)> completion) {
                                               completion(true);
                                               if (HistoryController* self = weak.get()) self->editRequest(entry);
                                           });
    edit->image = ui::Image::systemName("square.and.pencil");
    edit->backgroundColor = ui::Color::link();
    return ui::SwipeActionsConfiguration{{flag, edit}, true};
}

std::optional<ui::SwipeActionsConfiguration> HistoryController::trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                                          const ui::IndexPath& indexPath) {
    auto row = dataSource->itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    // The row leaves with the reload that ends the deletion.
    auto remove = ui::ContextualAction::make(ui::ContextualActionStyle::destructive, "Delete Message",
                                             [weak = ui::Weak<HistoryController>(this), entry = *row->entry](
                                                 ui::ContextualAction&, ui::View&, std::function<void(bool)>) {
                                                 if (HistoryController* self = weak.get()) self->deleteEntry(entry);
                                             });
    remove->image = ui::Image::systemName("trash.fill");
    remove->backgroundColor = ui::Color::systemRed();
    return ui::SwipeActionsConfiguration{{remove}, true};
}

void HistoryController::shareBody(const std::string& name, std::optional<Family> messageFamily, const HTTP::Body& body) {
    // The file is named by the body's own family, else the message's.
    const std::optional<Family> family = body.family() ? body.family() : messageFamily;
    if (const auto* bytes = body.inlineBody()) return shareData(name, family, bytes->bytes);
    const auto* file = body.fileBody();
    if (!file) return;
    // A body file that cannot be read shares nothing.
    document->performAsynchronousFileAccess([document = document, weak = ui::Weak<HistoryController>(this), name, family,
                                             fileName = file->uuid.uuidString()] {
        document->readCacheFile(fileName, [&](std::optional<foundation::Data> bytes) {
            if (!bytes) return;
            dispatch::asyncOnMain([weak, name, family, bytes = std::move(*bytes)] {
                if (HistoryController* self = weak.get()) self->shareData(name, family, bytes);
            });
        });
    });
}

void HistoryController::shareData(const std::string& name, std::optional<Family> family, const foundation::Data& data) {
    std::filesystem::path file;
    try {
        file = writeSharedBody(name, family, data);
    } catch (const std::exception& failure) {
        showAlert(*this, "Error", std::string(failure.what()));
        return;
    }
    presentAfterDismissing(std::make_shared<ui::ActivityViewController>(
        std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, file.string()}},
        std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsTextActivity>()}));
}

void HistoryController::editRequest(const Entry& entry) {
    HTTP::Request request = entry.transaction.request;
    if (settings.editorConnectionClose()) setValue(request.headers, "close", "connection");
    document->requestData(request, [weak = ui::Weak<HistoryController>(this), entry](foundation::Data bytes) {
        // A body file's bytes arrive on the document's file queue; the project changes on the main queue only.
        dispatch::asyncOnMain([weak, entry, bytes = std::move(bytes)]() mutable {
            if (HistoryController* self = weak.get()) self->addEditor(std::move(bytes), entry);
        });
    });
}

void HistoryController::addEditor(foundation::Data requestData, const Entry& entry) {
    if (Project* project = document->project ? &*document->project : nullptr)
        project->editors.push_back(makeEditor(*project, entry.transaction.target, Editor::Message{std::move(requestData)}));
    document->updateChangeCount();
    ui::MainQueue::shared().async([weak = ui::Weak<HistoryController>(this)] {
        HistoryController* self = weak.get();
        if (!self) return;
        if (self->presentedViewController()) self->dismiss(true);
        if (self->editingEntry) self->editingEntry();
    });
}

void HistoryController::addMatchRule(const Entry& entry) {
    insertMatchRule(settings, *document, entry);
    auto rules = std::make_shared<RewritesController>(document, settings);
    // The sheet opens on the new rule, the first of the list.
    presentReplacing(*this, std::make_shared<ui::NavigationController>(rules), true,
                     [shown = ui::Weak<RewritesController>(rules.get())] {
                         if (RewritesController* list = shown.get(); list && !list->rewrites.empty()) list->editRewrite(0);
                     });
}

void HistoryController::filterByHost(const Entry& entry) {
    Filter filter = settings.filter();
    filter.hosts.push_back({entry.transaction.target.host, true});
    settings.setFilter(filter);
    updateFilterImage();
    showFilter();
    applyFilter(filter);
}

void HistoryController::addNotes(const Entry& entry) {
    auto notes = std::make_shared<NotesController>(entry.notes);
    notes->edited = [weak = ui::Weak<HistoryController>(this), entry](const std::string& text) {
        if (HistoryController* self = weak.get()) self->setNotes(text, entry);
    };
    presentAfterDismissing(std::make_shared<ui::NavigationController>(notes));
}

void HistoryController::setFlag(std::optional<Flag> flag, const Entry& entry) {
    currentFlag = flag.value_or(Flag::orange);
    changeEntry(entry, [flag, uuid = entry.uuid](EntryStore& store) { return store.setFlag(flag, {uuid}); });
}

void HistoryController::setNotes(const std::string& text, const Entry& entry) {
    changeEntry(entry, [text, uuid = entry.uuid](EntryStore& store) { return store.setNotes(text, {uuid}); });
}

void HistoryController::changeEntry(const Entry& entry, std::function<std::vector<Entry>(EntryStore&)> change) {
    entryStore->run(std::move(change), [weak = ui::Weak<HistoryController>(this), entry](std::vector<Entry> changed) {
        HistoryController* self = weak.get();
        if (!self) return;
        storeHistory(*self->document, changed);
        self->reloadData(true);
        self->reconfigure({entry});
    });
}

void HistoryController::deleteEntry(const Entry& entry) {
    entryStore->run([uuid = entry.uuid](EntryStore& store) { store.removeEntries({uuid}); },
                    [weak = ui::Weak<HistoryController>(this), entry] {
                        HistoryController* self = weak.get();
                        if (!self) return;
                        storeHistory(*self->document, {}, {entry.uuid});
                        self->document->removeBodyFile(entry);
                        self->reloadData(true);
                        announceDeleted({entry.number});
                    });
}

void HistoryController::confirmClearHistory() {
    showConfirmation(*this, "Clear history", "All messages in history will be deleted. This action cannot be undone.", "Clear",
                     ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<HistoryController>(this)](ui::AlertAction&) {
                         if (HistoryController* self = weak.get()) self->clearHistory();
                     });
}

void HistoryController::clearHistory() {
    // The numbering goes on after the last entry recorded.
    entryStore->run([](EntryStore& store) { store.clear(); }, [weak = ui::Weak<HistoryController>(this)] {
        HistoryController* self = weak.get();
        if (!self) return;
        if (self->document->project) self->document->project->history.entries.clear();
        self->document->updateChangeCount();
        self->document->performAsynchronousFileAccess([document = self->document] { document->removeAllCacheFiles(); });
        self->reloadData(true);
    });
}

}  // namespace tarn
