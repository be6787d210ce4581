// The regular-width WebSocket history's commands: the main menu's actions, the row context menu, and the changes
// of recorded messages they make.

#include "App/History/NotesController.h"
#include "App/Views/Alerts.h"
#include "App/Sockets/SocketsStackController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

std::vector<foundation::UUID> uuidsOf(const std::vector<WebSocket::ChannelEntry>& rows) {
    std::vector<foundation::UUID> uuids;
    for (const auto& row : rows) uuids.push_back(row.entry.uuid);
    return uuids;
}

}  // namespace

void SocketsStackController::defineCommands() {
    using Command = void (*)(SocketsStackController&);
    // Commands on the selected row's message.
    auto onSelected = [this](const std::string& selector, void (SocketsStackController::*operation)(const WebSocket::ChannelEntry&)) {
        defineAction(selector, [this, operation](ui::Sender) {
            if (const auto selected = tableController->selectedRow()) (this->*operation)(**selected);
        });
    };
    onSelected("copyURL:", &SocketsStackController::copyURL);
    onSelected("filterRequest:", &SocketsStackController::filterByHost);
    onSelected("addNotes:", &SocketsStackController::editNotes);
    // Deleting and flagging take every selected row.
    defineAction("deleteItem:", [this](ui::Sender) {
        if (auto selected = selectedEntries(); !selected.empty()) deleteEntries(selected);
    });
    const std::pair<const char*, std::optional<Flag>> flags[] = {
        {"flagOrange:", Flag::orange}, {"flagRed:", Flag::red},       {"flagPurple:", Flag::purple},
        {"flagBlue:", Flag::blue},     {"flagYellow:", Flag::yellow}, {"flagGreen:", Flag::green},
        {"clearFlags:", std::nullopt},
    };
    for (const auto& [selector, flag] : flags) {
        defineAction(selector, [this, flag](ui::Sender) {
            if (auto selected = selectedEntries(); !selected.empty()) setFlag(flag, selected);
        });
    }
    const std::pair<const char*, Command> commands[] = {
        {"search:", [](SocketsStackController& self) { self.showFilter(true); }},
        {"showAllMessages:", [](SocketsStackController& self) { self.showAllMessages(); }},
        {"goToTop:", [](SocketsStackController& self) { self.tableController->goToTop(); }},
        {"goToBottom:", [](SocketsStackController& self) { self.tableController->goToBottom(); }},
        {"deleteAllEntries:", [](SocketsStackController& self) { self.confirmClearHistory(); }},
        {"showSettings:", [](SocketsStackController& self) { self.showSettings(); }},
        {"toggleMessages:", [](SocketsStackController& self) { self.toggleMessages(); }},
        {"close:", [](SocketsStackController& self) { self.close(); }},
    };
    for (const auto& [selector, command] : commands)
        defineAction(selector, [this, command](ui::Sender) { command(*this); });
}

void SocketsStackController::currentChannelEntry(const foundation::UUID& uuid,
                                                 std::function<void(std::optional<WebSocket::ChannelEntry>)> completion) {
    entryStore->run([uuid](ChannelEntryStore& store) { return WebSocket::channelEntry(store.channels(), uuid); },
                    std::move(completion));
}

// Each command looks its message up again and ends silently when it is gone.
void SocketsStackController::copyURL(const WebSocket::ChannelEntry& row) {
    currentChannelEntry(row.entry.uuid, [](std::optional<WebSocket::ChannelEntry> current) {
        if (current) tarn::copyURL(*current);
    });
}

void SocketsStackController::copyMessage(const WebSocket::ChannelEntry& row) {
    currentChannelEntry(row.entry.uuid, [](std::optional<WebSocket::ChannelEntry> current) {
        if (current) tarn::copyMessage(*current);
    });
}

void SocketsStackController::shareMessage(const WebSocket::ChannelEntry& row) {
    // The sheet's popover points at the row's cell, or at the table's corner when the row is off screen.
    ui::TableView& table = tableController->tableView();
    ui::CGRect rect{};
    if (const auto indexPath = tableController->dataSource().indexPathFor(ChannelEntryRow{std::make_shared<const WebSocket::ChannelEntry>(row)});
        indexPath && table.cellForRowAt(*indexPath))
        rect = table.rectForRow(*indexPath);
    tarn::shareMessage(*this, row.uri, row.entry.message.data, [&table, rect](ui::PopoverPresentationController& popover) {
        popover.sourceView = &table;
        popover.sourceRect = rect;
    });
}

void SocketsStackController::filterByHost(const WebSocket::ChannelEntry& row) {
    currentChannelEntry(row.entry.uuid, [self = strongSelf()](std::optional<WebSocket::ChannelEntry> current) {
        if (!current) return;
        Filter filter = self->settings.websocketFilter();
        filter.hosts.push_back(EnabledItem{current->target.host, true});
        self->settings.setWebsocketFilter(filter);
        if (self->filterItem) self->filterItem->image = filterImage(filter);
        self->showFilter(false);
        self->applyFilter(filter);
    });
}

void SocketsStackController::showAllMessages() {
    const Filter& filter = Filter::defaultFilter();
    settings.setWebsocketFilter(filter);
    if (filterItem) filterItem->image = filterImage(filter);
    applyFilter(filter);
}

void SocketsStackController::applyFilter(const Filter& filter) {
    entryStore->run([filter](ChannelEntryStore& store) { store.setFilter(filter); },
                    [self = strongSelf()] { self->reloadEntries(true); });
}

void SocketsStackController::editNotes(const WebSocket::ChannelEntry& row) {
    currentChannelEntry(row.entry.uuid, [self = strongSelf()](std::optional<WebSocket::ChannelEntry> current) {
        if (!current) return;
        auto notes = std::make_shared<NotesController>(current->entry.notes);
        notes->edited = [weak = ui::Weak<SocketsStackController>(self.get()), row = *current](const std::string& text) {
            auto owner = weak.lock();
            if (!owner) return;
            const auto stored = text.empty() ? std::nullopt : std::optional<std::string>(text);
            owner->entryStore->run([stored, uuid = row.entry.uuid](ChannelEntryStore& store) { store.setNotes(stored, {uuid}); },
                                   [owner, row] { owner->saveChange(false, {row}); });
        };
        presentReplacing(*self, std::make_shared<ui::NavigationController>(notes), true);
    });
}

std::vector<WebSocket::ChannelEntry> SocketsStackController::selectedEntries() {
    std::vector<WebSocket::ChannelEntry> entries;
    for (const ChannelEntryRow& row : tableController->selectedRows()) entries.push_back(*row);
    return entries;
}

void SocketsStackController::setFlag(std::optional<Flag> flag, const WebSocket::ChannelEntry& row) { setFlag(flag, std::vector{row}); }

// The messages are looked up again together: those deleted meanwhile are left out, and with none left nothing
// changes.
void SocketsStackController::setFlag(std::optional<Flag> flag, const std::vector<WebSocket::ChannelEntry>& rows) {
    entryStore->run(
        [flag, uuids = uuidsOf(rows)](ChannelEntryStore& store) {
            std::vector<WebSocket::ChannelEntry> current;
            for (const auto& uuid : uuids)
                if (auto found = WebSocket::channelEntry(store.channels(), uuid)) current.push_back(std::move(*found));
            if (!current.empty()) store.setFlag(flag, uuidsOf(current));
            return current;
        },
        [self = strongSelf()](std::vector<WebSocket::ChannelEntry> changed) {
            if (!changed.empty()) self->saveChange(false, std::move(changed));
        });
}

void SocketsStackController::deleteEntry(const WebSocket::ChannelEntry& row) { deleteEntries({row}); }

void SocketsStackController::deleteEntries(const std::vector<WebSocket::ChannelEntry>& rows) {
    entryStore->run(
        [uuids = uuidsOf(rows)](ChannelEntryStore& store) {
            std::vector<foundation::UUID> present;
            for (const auto& uuid : uuids)
                if (WebSocket::channelEntry(store.channels(), uuid)) present.push_back(uuid);
            if (!present.empty()) store.removeEntries(present);
            return !present.empty();
        },
        [self = strongSelf()](bool removed) {
            if (removed) self->saveChange(true, {});
        });
}

void SocketsStackController::confirmClearHistory() {
    showConfirmation(*this, "Clear history", "All messages in history will be deleted. This action cannot be undone.",
                     "Clear", ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<SocketsStackController>(this)](ui::AlertAction&) {
                         if (weak) weak->clearHistory();
                     });
}

void SocketsStackController::clearHistory() {
    entryStore->run([](ChannelEntryStore& store) { store.clear(); },
                    [self = strongSelf()] { self->saveChange(true, {}); });
}

void SocketsStackController::saveChange(bool removedRows, std::vector<WebSocket::ChannelEntry> changed) {
    saveChannels(entryStore, document, [self = strongSelf(), removedRows, changed = std::move(changed)] {
        if (removedRows) {
            self->messageController->clear();
            self->reloadEntries(true);
            return;
        }
        self->reloadEntries(false, [self, changed] {
            if (!changed.empty()) self->reconfigure(changed);
        });
    });
}

std::shared_ptr<ui::Menu> SocketsStackController::contextMenu(const WebSocket::ChannelEntry& row) {
    ui::Weak<SocketsStackController> weak(this);
    using Operation = void (SocketsStackController::*)(const WebSocket::ChannelEntry&);
    auto item = [weak, row](const std::string& title, std::optional<std::string> symbol, Operation operation) {
        return ui::Action::make(title, symbol ? std::optional(ui::Image::systemName(*symbol)) : std::nullopt,
                                [weak, row, operation](ui::Action&) {
                                    if (SocketsStackController* self = weak.get()) (self->*operation)(row);
                                });
    };
    auto flagItems = ui::DeferredMenuElement::uncached([weak, row](const ui::DeferredMenuElement::Completion& completion) {
        SocketsStackController* self = weak.get();
        if (!self) return completion({});
        self->currentChannelEntry(row.entry.uuid, [weak, completion](std::optional<WebSocket::ChannelEntry> current) {
            if (!current) return completion({});
            completion(flagActions(current->entry.flag, [weak, current = *current](Flag flag) {
                if (SocketsStackController* owner = weak.get()) owner->setFlag(flag, current);
            }));
        });
    });
    auto clearFlag = ui::Action::make("Clear Flag", std::nullopt, [weak, row](ui::Action&) {
        if (SocketsStackController* self = weak.get()) self->setFlag(std::nullopt, row);
    });
    auto deleteItem = item("Delete Message", "trash", &SocketsStackController::deleteEntry);
    deleteItem->attributes = ui::MenuElementAttributes{.destructive = true};
    auto clearHistoryItem = ui::Action::make("Clear History...", std::nullopt, [weak](ui::Action&) {
        if (SocketsStackController* self = weak.get()) self->confirmClearHistory();
    });
    clearHistoryItem->attributes = ui::MenuElementAttributes{.destructive = true};

    const ui::MenuOptions inlined{.displayInline = true};
    return ui::Menu::make(
        "", {ui::Menu::make("", {item("Copy URL", "doc.on.doc", &SocketsStackController::copyURL),
                                 item("Copy Message", "doc.on.doc", &SocketsStackController::copyMessage)},
                            inlined),
             ui::Menu::make("", {item("Share Message", "square.and.arrow.up", &SocketsStackController::shareMessage)}, inlined),
             ui::Menu::make("", {item("Filter by Host", "line.3.horizontal.decrease", &SocketsStackController::filterByHost)},
                            inlined),
             ui::Menu::make("", {item("Add Notes", "note.text", &SocketsStackController::editNotes),
                                 ui::Menu::make("Flag", {flagItems, ui::Menu::make("", {clearFlag}, inlined)}, {},
                                                ui::Image::systemName("flag"))},
                            inlined),
             ui::Menu::make("", {deleteItem, clearHistoryItem}, inlined)});
}

}  // namespace tarn
