// The actions on one exchange: the row's context menu, copy, share, edit, match rule, filter by host, notes,
// flags and deletion.
#include <algorithm>

#include "App/History/HistoryStackController.h"
#include "App/History/EntryOperations.h"
#include "App/History/NotesController.h"
#include "App/Model/StringMatching.h"
#include "App/Rewrites/RewriteController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Views/Alerts.h"
#include "App/Viewer/CopyAsTextActivity.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {
std::shared_ptr<ui::Menu> inlineMenu(std::vector<std::shared_ptr<ui::MenuElement>> children) {
    ui::MenuOptions options;
    options.displayInline = true;
    return ui::Menu::make("", std::move(children), options);
}
}  // namespace

void HistoryStackController::withCurrent(const Entry& entry, std::function<void(const Entry&)> operation) {
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([uuid = entry.uuid](EntryStore& store) { return store.entry(uuid); },
                    [weak, operation = std::move(operation)](std::optional<Entry> current) {
                        if (weak && current) operation(*current);
                    });
}

void HistoryStackController::storeInDocument(const std::vector<Entry>& changed, const std::vector<foundation::UUID>& removed) {
    storeHistory(*document, changed, removed);
}

std::optional<ui::ContextMenuConfiguration> HistoryStackController::contextMenu(const ui::IndexPath& indexPath, const Entry& shown) {
    ui::Weak<HistoryStackController> weak(this);
    // Each action runs on the entry as it was when the menu was made, looked up again when it runs.
    auto act = [weak, shown](void (HistoryStackController::*method)(const Entry&)) {
        return [weak, shown, method](ui::Action&) {
            auto* self = weak.get();
            if (!self) return;
            self->withCurrent(shown, [weak, method](const Entry& entry) {
                if (auto* screen = weak.get()) (screen->*method)(entry);
            });
        };
    };
    ui::ContextMenuConfiguration configuration;
    configuration.identifier = shown.uuid.uuidString();
    configuration.actionProvider = [weak, shown, indexPath, act](std::vector<std::shared_ptr<ui::MenuElement>>) -> std::shared_ptr<ui::Menu> {
        if (!weak) return nullptr;
        auto share = ui::Menu::make("Share",
                                    {ui::DeferredMenuElement::uncached([weak, shown, indexPath](ui::DeferredMenuElement::Completion completion) {
                                        if (auto* self = weak.get()) self->shareBodies(shown, indexPath, completion);
                                        else completion({});
                                    })},
                                    {}, ui::Image::systemName("square.and.arrow.up"));
        auto flags = ui::DeferredMenuElement::uncached([weak, shown](ui::DeferredMenuElement::Completion completion) {
            auto* self = weak.get();
            if (!self) return completion({});
            self->entryStore->run([uuid = shown.uuid](EntryStore& store) { return store.entry(uuid); },
                                  [weak, completion](std::optional<Entry> current) {
                                      auto* screen = weak.get();
                                      if (!screen || !current) return completion({});
                                      std::vector<std::shared_ptr<ui::MenuElement>> items;
                                      for (Flag flag : allFlags) items.push_back(screen->flagItem(flag, *current));
                                      completion(std::move(items));
                                  });
        });
        auto clearFlag = inlineMenu({ui::Action::make("Clear Flag", std::nullopt, [weak](ui::Action&) {
            if (auto* self = weak.get()) self->clearFlag();
        })});
        auto remove = ui::Action::make("Delete Message", ui::Image::systemName("trash"), act(&HistoryStackController::deleteEntry));
        remove->attributes = ui::MenuElementAttributes{.destructive = true};
        auto clearHistory = ui::Action::make("Clear History...", std::nullopt, [weak](ui::Action&) {
            if (auto* self = weak.get()) self->confirmClearHistory();
        });
        clearHistory->attributes = ui::MenuElementAttributes{.destructive = true};
        return ui::Menu::make(
            "", {inlineMenu({ui::Action::make("Copy URL", ui::Image::systemName("doc.on.doc"), act(&HistoryStackController::copyURL))}),
                 share,
                 inlineMenu({ui::Action::make("Edit Request", ui::Image::systemName("square.and.pencil"), act(&HistoryStackController::editRequest)),
                             ui::Action::make("Add Match Rule", ui::Image::systemName("wrench.adjustable"), act(&HistoryStackController::addMatchRule)),
                             ui::Action::make("Filter by Host", ui::Image::systemName("line.3.horizontal.decrease"),
                                              act(&HistoryStackController::filterByHost))}),
                 inlineMenu({ui::Action::make("Add Notes", ui::Image::systemName("note.text"), act(&HistoryStackController::addNotes)),
                             ui::Menu::make("Flag", {flags, clearFlag}, {}, ui::Image::systemName("flag"))}),
                 inlineMenu({remove, clearHistory})});
    };
    return configuration;
}

void HistoryStackController::copyURL(const Entry& entry) { tarn::copyURL(entry); }

void HistoryStackController::shareBodies(const Entry& shown, const ui::IndexPath& indexPath,
                                         ui::DeferredMenuElement::Completion completion) {
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([uuid = shown.uuid](EntryStore& store) { return store.entry(uuid); },
                    [weak, indexPath, completion](std::optional<Entry> entry) {
                        if (!weak || !entry) return completion({});
                        const auto& request = entry->transaction.request;
                        const auto& response = entry->transaction.response;
                        auto item = [weak, indexPath, uri = request.uri](std::string title, HTTP::Body body, std::optional<Family> family) {
                            return ui::Action::make(std::move(title), ui::Image::systemName("square.and.arrow.up"),
                                                    [weak, indexPath, uri, body, family](ui::Action&) {
                                auto* self = weak.get();
                                if (!self) return;
                                if (const auto* bytes = body.inlineBody()) return self->shareBody(bytes->bytes, uri, family, indexPath);
                                const auto* file = body.fileBody();
                                if (!file) return;
                                // Read under the document's file access; a body that cannot be read shares nothing.
                                self->document->performAsynchronousFileAccess([weak, document = self->document, name = file->uuid.uuidString(),
                                                                               uri, family, indexPath] {
                                    document->readCacheFile(name, [weak, uri, family, indexPath](std::optional<foundation::Data> data) {
                                        if (!data) return;
                                        dispatch::asyncOnMain([weak, data = std::move(*data), uri, family, indexPath] {
                                            if (auto* screen = weak.get()) screen->shareBody(data, uri, family, indexPath);
                                        });
                                    });
                                });
                            });
                        };
                        std::vector<std::shared_ptr<ui::MenuElement>> items;
                        if (!request.body.isNone()) items.push_back(item("Request Body", request.body, request.family));
                        if (response && !response->body.isNone()) items.push_back(item("Response Body", response->body, response->family));
                        completion(std::move(items));
                    });
}

void HistoryStackController::shareBody(const foundation::Data& body, const std::string& uri, std::optional<Family> family,
                                       const ui::IndexPath& indexPath) {
    std::filesystem::path file;
    try {
        file = writeSharedBody(uri, family, body);
    } catch (const std::exception& error) {
        showAlert(*this, "Error", std::string(error.what()));
        return;
    }
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::file, file.string()}},
                                                              std::vector<std::shared_ptr<ui::Activity>>{std::make_shared<CopyAsTextActivity>()});
    if (auto* popover = sheet->popoverPresentationController()) {
        ui::TableView& table = tableController->tableView();
        popover->sourceView = &table;
        const auto* cell = table.cellForRowAt(indexPath);
        popover->sourceRect = cell ? cell->frame : ui::CGRect{};
    }
    presentReplacing(*this, sheet, true);
}

void HistoryStackController::editRequest(const Entry& entry) {
    if (editingEntry) editingEntry(entry);
}

void HistoryStackController::addMatchRule(const Entry& entry) {
    // Disabled, so adding it changes nothing in the proxy until the user turns it on; rules this version cannot
    // read go back unchanged.
    insertMatchRule(settings, *document, entry);

    auto rules = std::make_shared<RewritesController>(document, settings);
    ui::Weak<RewritesController> weakRules(rules.get());
    presentPageSheet(rules, [weakRules] {
        auto* shown = weakRules.get();
        if (!shown || shown->rewrites.empty()) return;
        auto editor = std::make_shared<RewriteController>(shown->rewrites.at(0));
        editor->updating = [weakRules, identity = shown->rewrites.identity(0)](const Rewrite& edited) {
            if (auto* shownList = weakRules.get()) shownList->replaceRewrite(edited, identity);
        };
        shown->show(editor);
    });
}

void HistoryStackController::filterByHost(const Entry& entry) {
    Filter filter = settings.filter();
    filter.hosts.push_back({entry.transaction.target.host, true});
    settings.setFilter(filter);
    updateFilterItem();
    presentFilter(false);
    entryStore->run([filter](EntryStore& store) { store.setFilter(filter); }, [] {});
    reloadData(true);
}

void HistoryStackController::addNotes(const Entry& entry) {
    auto editor = std::make_shared<NotesController>(entry.notes);
    ui::Weak<HistoryStackController> weak(this);
    editor->edited = [weak, entry](const std::string& text) {
        if (auto* self = weak.get())
            self->changeEntry(entry, [text, uuid = entry.uuid](EntryStore& store) { return store.setNotes(text, {uuid}); });
    };
    // Replaces whatever is up (the filter popover, the console): a plain presentation would be refused.
    presentReplacing(*this, std::make_shared<ui::NavigationController>(editor), true);
}

std::shared_ptr<ui::Action> HistoryStackController::flagItem(Flag flag, const Entry& entry, FlagTarget target) {
    ui::Weak<HistoryStackController> weak(this);
    auto action = ui::Action::make(std::string(tarn::title(flag)), ui::Image::systemName("flag"), [weak, flag, entry, target](ui::Action&) {
        auto* self = weak.get();
        if (!self) return;
        if (target == FlagTarget::entry) return self->setFlag(flag, entry);
        self->performOnSelectedRows([weak, flag](const std::vector<Entry>& entries) {
            if (auto* screen = weak.get()) screen->setFlag(flag, entries);
        });
    });
    action->state = entry.flag == flag ? ui::MenuElementState::on : ui::MenuElementState::off;
    if (ui::Device::current().isAtLeast(17)) action->selectedImage = ui::Image::systemName("flag.fill");
    return action;
}

void HistoryStackController::setFlag(std::optional<Flag> flag, const Entry& entry) {
    changeEntry(entry, [flag, uuid = entry.uuid](EntryStore& store) { return store.setFlag(flag, {uuid}); });
}

void HistoryStackController::setFlag(std::optional<Flag> flag, const std::vector<Entry>& entries) {
    std::vector<foundation::UUID> uuids;
    for (const Entry& entry : entries) uuids.push_back(entry.uuid);
    changeEntries(entries, [flag, uuids](EntryStore& store) { return store.setFlag(flag, uuids); });
}

// The store first, then the document, then the table: the new values reach the rows through the reload, the
// redraw of the entry's row and the pane follow.
void HistoryStackController::changeEntry(const Entry& entry, std::function<std::vector<Entry>(EntryStore&)> change) {
    changeEntries({entry}, std::move(change));
}

void HistoryStackController::changeEntries(const std::vector<Entry>& entries, std::function<std::vector<Entry>(EntryStore&)> change) {
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run(std::move(change), [weak, entries](std::vector<Entry> changed) {
        auto* self = weak.get();
        if (!self) return;
        self->storeInDocument(changed);
        self->reloadData(false);
        self->reconfigure(entries);
    });
}

void HistoryStackController::clearFlag() {
    ui::Weak<HistoryStackController> weak(this);
    performOnSelectedRows([weak](const std::vector<Entry>& entries) {
        if (auto* self = weak.get()) self->setFlag(std::nullopt, entries);
    });
}

void HistoryStackController::deleteEntry(const Entry& entry) { deleteEntries({entry}); }

void HistoryStackController::deleteEntries(const std::vector<Entry>& entries) {
    if (entries.empty()) return;
    std::vector<foundation::UUID> uuids;
    std::vector<std::int64_t> numbers;
    for (const Entry& entry : entries) {
        uuids.push_back(entry.uuid);
        numbers.push_back(entry.number);
    }
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([uuids](EntryStore& store) { store.removeEntries(uuids); }, [weak, entries, uuids, numbers] {
        auto* self = weak.get();
        if (!self) return;
        self->storeInDocument({}, uuids);
        for (const Entry& entry : entries) self->document->removeBodyFile(entry);
        self->clearViewers();
        self->reloadData(true);
        announceDeleted(numbers);
    });
}

}  // namespace tarn
