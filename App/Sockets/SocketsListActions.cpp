// The compact-width WebSocket history's row actions: swipes, the context menu, the notes editor, and the
// changes of recorded messages they make.

#include "App/History/NotesController.h"
#include "App/Views/Alerts.h"
#include "App/Sockets/SocketsController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

// One action on the row's message, reported done at once (the swipe closes) and performed on a full swipe.
std::optional<ui::SwipeActionsConfiguration> swipe(SocketsController& list, const ui::IndexPath& indexPath,
                                                   ui::ContextualActionStyle style, const std::string& title,
                                                   const std::string& symbol, ui::Color color,
                                                   void (*operation)(SocketsController&, const WebSocket::ChannelEntry&)) {
    const auto row = list.dataSource().itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    auto action = ui::ContextualAction::make(
        style, title,
        [weak = ui::Weak<SocketsController>(&list), entry = **row, operation](
            ui::ContextualAction&, ui::View&, const std::function<void(bool)>& completion) {
            completion(true);
            if (SocketsController* self = weak.get()) operation(*self, entry);
        });
    action->image = ui::Image::systemName(symbol);
    action->backgroundColor = color;
    return ui::SwipeActionsConfiguration{{action}, true};
}

}  // namespace

std::optional<ui::SwipeActionsConfiguration> SocketsController::leadingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return swipe(*this, indexPath, ui::ContextualActionStyle::normal, "Flag", "flag.fill", color(currentFlag),
                 [](SocketsController& self, const WebSocket::ChannelEntry& entry) { self.setFlag(self.currentFlag, entry); });
}

std::optional<ui::SwipeActionsConfiguration> SocketsController::trailingSwipeActionsConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath) {
    return swipe(*this, indexPath, ui::ContextualActionStyle::destructive, "Delete Message", "trash.fill",
                 ui::Color::systemRed(),
                 [](SocketsController& self, const WebSocket::ChannelEntry& entry) { self.removeEntry(entry); });
}

std::optional<ui::ContextMenuConfiguration> SocketsController::contextMenuConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath, ui::CGPoint) {
    const auto row = dataSource().itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    return ui::ContextMenuConfiguration{
        std::to_string(indexPath.section) + "-" + std::to_string(indexPath.row),
        [weak = ui::Weak<SocketsController>(this), row = *row](std::vector<std::shared_ptr<ui::MenuElement>>) {
            return weak ? weak->contextMenu(row) : nullptr;
        }};
}

std::shared_ptr<ui::Menu> SocketsController::contextMenu(const Row& row) {
    ui::Weak<SocketsController> weak(this);
    const WebSocket::ChannelEntry& entry = *row;
    auto item = [weak, entry](const std::string& title, std::optional<std::string> symbol,
                              void (*operation)(SocketsController&, const WebSocket::ChannelEntry&)) {
        return ui::Action::make(title, symbol ? std::optional(ui::Image::systemName(*symbol)) : std::nullopt,
                                [weak, entry, operation](ui::Action&) {
                                    if (SocketsController* self = weak.get()) operation(*self, entry);
                                });
    };
    auto flags = flagActions(entry.entry.flag, [weak, entry](Flag flag) {
        if (SocketsController* self = weak.get()) self->setFlag(flag, entry);
    });
    flags.push_back(ui::Menu::make("", {item("Clear Flag", std::nullopt,
                                             [](SocketsController& self, const WebSocket::ChannelEntry& e) { self.setFlag(std::nullopt, e); })},
                                   {.displayInline = true}));
    auto deleteItem = item("Delete Message", "trash", [](SocketsController& self, const WebSocket::ChannelEntry& e) { self.removeEntry(e); });
    deleteItem->attributes = ui::MenuElementAttributes{.destructive = true};
    auto clearItem = item("Clear History...", std::nullopt, [](SocketsController& self, const WebSocket::ChannelEntry&) {
        self.confirmClearHistory();
    });
    clearItem->attributes = ui::MenuElementAttributes{.destructive = true};

    const ui::MenuOptions inlined{.displayInline = true};
    return ui::Menu::make(
        "", {ui::Menu::make("", {item("Copy URL", "doc.on.doc", [](SocketsController&, const WebSocket::ChannelEntry& e) { copyURL(e); }),
                                 item("Copy Message", "doc.on.doc",
                                      [](SocketsController&, const WebSocket::ChannelEntry& e) { copyMessage(e); })},
                            inlined),
             ui::Menu::make("", {item("Share Message", "square.and.arrow.up",
                                      [](SocketsController& self, const WebSocket::ChannelEntry& e) {
                                          self.share(e.uri, e.entry.message.data);
                                      })},
                            inlined),
             ui::Menu::make("", {item("Filter by Host", "line.3.horizontal.decrease",
                                      [](SocketsController& self, const WebSocket::ChannelEntry& e) {
                                          self.filterByHost(e.target.host);
                                      })},
                            inlined),
             ui::Menu::make("", {item("Add Notes", "note.text",
                                      [](SocketsController& self, const WebSocket::ChannelEntry& e) { self.editNotes(e); }),
                                 ui::Menu::make("Flag", flags, {}, ui::Image::systemName("flag"))},
                            inlined),
             ui::Menu::make("", {deleteItem, clearItem}, inlined)});
}

void SocketsController::editNotes(const WebSocket::ChannelEntry& row) {
    auto notes = std::make_shared<NotesController>(row.entry.notes);
    notes->edited = [weak = ui::Weak<SocketsController>(this), row](const std::string& text) {
        if (weak) weak->setNotes(text, row);
    };
    presentReplacing(*this, std::make_shared<ui::NavigationController>(notes), true);
}

void SocketsController::confirmClearHistory() {
    showConfirmation(*this, "Clear history", "All messages in history will be deleted. This action cannot be undone.",
                     "Clear", ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak = ui::Weak<SocketsController>(this)](ui::AlertAction&) {
                         if (weak) weak->clearHistory();
                     });
}

void SocketsController::saveChange(std::optional<WebSocket::ChannelEntry> changed, std::function<void()> completion) {
    saveChannels(entryStore, document, [self = strongSelf(), changed = std::move(changed), completion = std::move(completion)] {
        self->reloadRows(true, [self, changed, completion] {
            if (changed) return self->reconfigure({*changed}, completion);
            if (completion) completion();
        });
    });
}

void SocketsController::setNotes(const std::string& notes, const WebSocket::ChannelEntry& row) {
    const auto stored = notes.empty() ? std::nullopt : std::optional<std::string>(notes);
    entryStore->run([stored, uuid = row.entry.uuid](ChannelEntryStore& store) { store.setNotes(stored, {uuid}); },
                    [self = strongSelf(), row] { self->saveChange(row, {}); });
}

void SocketsController::setFlag(std::optional<Flag> flag, const WebSocket::ChannelEntry& row) {
    currentFlag = flag.value_or(Flag::orange);
    entryStore->run([flag, uuid = row.entry.uuid](ChannelEntryStore& store) { store.setFlag(flag, {uuid}); },
                    [self = strongSelf(), row] { self->saveChange(row, {}); });
}

void SocketsController::removeEntry(const WebSocket::ChannelEntry& row) { removeEntries({row}); }

void SocketsController::removeEntries(const std::vector<WebSocket::ChannelEntry>& rows) {
    std::vector<foundation::UUID> uuids;
    for (const auto& row : rows) uuids.push_back(row.entry.uuid);
    entryStore->run([uuids](ChannelEntryStore& store) { store.removeEntries(uuids); },
                    [self = strongSelf()] { self->saveChange(std::nullopt, {}); });
}

void SocketsController::clearHistory() {
    entryStore->run([](ChannelEntryStore& store) { store.clear(); },
                    [self = strongSelf()] { self->saveChange(std::nullopt, {}); });
}

void SocketsController::reconfigureAllRows() {
    auto snapshot = dataSource().snapshot();
    snapshot.reloadItems(snapshot.itemIdentifiers());
    dataSource().apply(std::move(snapshot), false);
}

}  // namespace tarn
