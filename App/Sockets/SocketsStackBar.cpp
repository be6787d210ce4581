// The regular-width WebSocket history's bar: its items, the flag and columns menus, the proxy switch, the log
// console, the filter popover and the settings; and the column operations behind the columns menu and header.

#include "App/Sheets/ConsoleController.h"
#include "App/History/FilterController.h"
#include "App/History/HostProvider.h"
#include "App/Views/Alerts.h"
#include "App/Settings/SettingsController.h"
#include "App/Sockets/SocketsStackController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

std::shared_ptr<ui::BarButtonItem> imageItem(const std::string& symbol, const std::string& name) {
    auto item = std::make_shared<ui::BarButtonItem>();
    item->image = ui::Image::systemName(symbol);
    item->accessibilityLabel = name;
    return item;
}

std::shared_ptr<ui::NavigationController> pageSheet(std::shared_ptr<ui::ViewController> root) {
    auto navigation = std::make_shared<ui::NavigationController>(std::move(root));
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    return navigation;
}

}  // namespace

void SocketsStackController::setupNavigationBar() {
    ui::Weak<SocketsStackController> weak(this);
    auto settingsItem = ui::BarButtonItem::withImage(ui::Image::systemName("gear"), ui::BarButtonItem::Style::plain, this,
                                                     "showSettings:");
    settingsItem->accessibilityLabel = "Settings";
    navigationItem().leftBarButtonItems = {settingsItem, ui::BarButtonItem::fixedSpace(20), proxyItem};

    filterItem = makeFilterItem(settings.websocketFilter(), [weak] {
        if (weak) weak->showFilter(false);
    });
    filterItem->width = 50;

    auto columnsItem = imageItem("rectangle.split.3x1", "Columns");
    columnsItem->menu = ui::Menu::make(
        "", {ui::DeferredMenuElement::uncached([weak](const ui::DeferredMenuElement::Completion& completion) {
                 if (weak) weak->makeColumnsMenu(completion);
                 else completion({});
             }),
             ui::Action::make("Select All", std::nullopt, [weak](ui::Action&) {
                 if (weak) weak->showAllColumns();
             }),
             ui::Action::make("Reset All Columns", std::nullopt, [weak](ui::Action&) {
                 if (weak) weak->resetColumns();
             })});
    auto messagesItem = ui::BarButtonItem::withImage(ui::Image::systemName("rectangle.bottomhalf.inset.filled"),
                                                     ui::BarButtonItem::Style::plain, this, "toggleMessages:");
    messagesItem->accessibilityLabel = "Toggle Messages";

    auto flagItem = imageItem("flag", "Flag");
    flagItem->menu = ui::Menu::make(
        "", {ui::DeferredMenuElement::uncached([weak](const ui::DeferredMenuElement::Completion& completion) {
                 if (weak) weak->makeFlagMenu(completion);
                 else completion({});
             }),
             ui::Menu::make("", {ui::Action::make("Clear Flag", std::nullopt, [weak](ui::Action&) {
                                if (weak) weak->perform("clearFlags:", nullptr);
                            })},
                            {.displayInline = true})});

    auto trashItem = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::trash, this, "deleteItem:");
    trashItem->tintColor = ui::Color::systemRed();
    auto clearHistoryItem = ui::Action::make("Clear History...", std::nullopt, [weak](ui::Action&) {
        if (weak) weak->confirmClearHistory();
    });
    clearHistoryItem->attributes = ui::MenuElementAttributes{.destructive = true};
    trashItem->menu = ui::Menu::make("", {clearHistoryItem});

    navigationItem().rightBarButtonItems = {
        ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close:"),
        ui::BarButtonItem::fixedSpace(20),
        filterItem,
        columnsItem,
        messagesItem,
        ui::BarButtonItem::fixedSpace(20),
        flagItem,
        trashItem,
    };
}

void SocketsStackController::makeFlagMenu(const ui::DeferredMenuElement::Completion& completion) {
    const auto selected = tableController->selectedRow();
    if (!selected) return completion({});
    currentChannelEntry(selected->uuid(),
                        [weak = ui::Weak<SocketsStackController>(this), completion](std::optional<WebSocket::ChannelEntry> current) {
                            if (!current || !weak) return completion({});
                            // The menu shows the flag of the row chosen last and flags every selected row.
                            auto choosing = [weak](Flag flag) {
                                if (weak) weak->setFlag(flag, weak->selectedEntries());
                            };
                            completion({ui::Menu::make("", flagActions(current->entry.flag, choosing),
                                                       {.displayInline = true, .singleSelection = true})});
                        });
}

void SocketsStackController::switchProxy(bool isOn) {
    tarn::switchProxy(*this, tunnelManager, settings, *proxyItem, isOn, [](ui::ViewController& guide) {
        guide.modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    });
}

void SocketsStackController::showConsole() {
    auto console = std::make_shared<ConsoleController>(logStore, settings);
    ui::Weak<SocketsStackController> weak(this);
    console->selecting = [weak](const LogItem& item) {
        if (weak) weak->scrollToEntry(item);
    };
    console->deleting = [weak] {
        if (weak) clearLog(weak->logStore);
    };
    presentReplacing(*this, pageSheet(console), true);
}

void SocketsStackController::scrollToEntry(const LogItem& item) {
    entryStore->run([date = item.date](ChannelEntryStore& store) { return store.nearestEntry(date); },
                    [self = strongSelf()](std::optional<WebSocket::ChannelEntry> nearest) {
                        if (!nearest) return;
                        // Where the table shows that message; a message the filter hides has no row.
                        const auto indexPath = self->tableController->dataSource().indexPathFor(
                            ChannelEntryRow{std::make_shared<const WebSocket::ChannelEntry>(std::move(*nearest))});
                        if (indexPath)
                            self->tableController->tableView().scrollToRow(*indexPath, ui::TableViewScrollPosition::middle, true);
                    });
}

void SocketsStackController::showFilter(bool focusingSearch) {
    const auto& rightItems = navigationItem().rightBarButtonItems;
    if (rightItems.size() < 3) return;
    auto editor = std::make_shared<FilterController>(settings.websocketFilter(),
                                                     std::make_shared<StoreHostProvider<ChannelEntryStore>>(entryStore),
                                                     Tool::websocket, settings);
    ui::Weak<SocketsStackController> weak(this);
    editor->updating = [weak](const Filter& filter) {
        if (weak) weak->updateFilter(filter);
    };
    auto navigation = std::make_shared<ui::NavigationController>(editor);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::popover;
    if (auto* popover = navigation->popoverPresentationController()) {
        popover->delegate = this;
        popover->barButtonItem = rightItems[2].get();
        popover->permittedArrowDirections = ui::PopoverArrowDirection::up;
    }
    presentReplacing(*this, navigation, true, [focusingSearch, searching = ui::Weak<FilterController>(editor)] {
        if (!focusingSearch) return;
        ui::MainQueue::shared().asyncAfter(0.3, [searching] {
            if (FilterController* shown = searching.get()) {
                shown->searchController->activate();
                shown->searchController->searchBar().becomeFirstResponder();
            }
        });
    });
}

void SocketsStackController::updateFilter(const Filter& filter) {
    settings.setWebsocketFilter(filter);
    if (filterItem) filterItem->image = filterImage(filter);
    applyFilter(filter);
}

void SocketsStackController::showSettings() {
    presentReplacing(*this, pageSheet(std::make_shared<SettingsController>(tunnelManager, settings)), true);
}

// Columns and sorting.

void SocketsStackController::makeColumnsMenu(const ui::DeferredMenuElement::Completion& completion) {
    std::set<Column::Kind> shown;
    for (const Column& column : visibleColumns()) shown.insert(column.kind);
    ui::Weak<SocketsStackController> weak(this);
    std::vector<std::shared_ptr<ui::MenuElement>> actions;
    for (const Column& column : Settings::defaultWebSocketColumns()) {
        auto action = ui::Action::make(std::string(tarn::title(column.kind)), std::nullopt, [weak, kind = column.kind](ui::Action&) {
            if (weak) weak->toggleColumn(kind);
        });
        action->state = shown.contains(column.kind) ? ui::MenuElementState::on : ui::MenuElementState::off;
        actions.push_back(action);
    }
    completion({ui::Menu::make("", actions, {.displayInline = true})});
}

void SocketsStackController::toggleColumn(Column::Kind kind) {
    auto columns = settings.websocketColumns();
    const auto found = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
    if (found != columns.end()) {
        found->isHidden = !found->isHidden;
        settings.setWebsocketColumns(columns);
    }
    ui::mainActorTask([self = strongSelf()] { self->reloadEntries(false); });
}

void SocketsStackController::showAllColumns() {
    std::map<Column::Kind, double> widths;
    for (const Column& column : settings.websocketColumns()) widths[column.kind] = column.width;
    auto columns = Settings::defaultWebSocketColumns();
    for (Column& column : columns) {
        column.isHidden = false;
        if (const auto width = widths.find(column.kind); width != widths.end()) column.width = width->second;
    }
    settings.setWebsocketColumns(columns);
    ui::mainActorTask([self = strongSelf()] { self->reloadEntries(false); });
}

void SocketsStackController::resetColumns() {
    settings.setWebsocketColumns(Settings::defaultWebSocketColumns());
    ui::mainActorTask([self = strongSelf()] { self->reloadTable(); });
}

void SocketsStackController::resizeColumn(Column::Kind kind, double width) {
    auto columns = settings.websocketColumns();
    const auto found = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
    if (found == columns.end()) return;
    found->width = width;
    settings.setWebsocketColumns(columns);
}

void SocketsStackController::sort(const Sorting& sorting) {
    const auto columns = visibleColumns();
    if (std::none_of(columns.begin(), columns.end(), [&](const Column& c) { return c.kind == sorting.kind; })) return;
    const Column::SortOrder newest{sorting.kind, sorting.order == Sorting::Order::ascending
                                                     ? Column::SortOrder::Order::ascending
                                                     : Column::SortOrder::Order::descending};
    std::vector<Column::SortOrder> orders{newest};
    for (const auto& older : settings.websocketSortOrders()) {
        if (older.kind == sorting.kind) continue;
        if (orders.size() == 3) break;
        orders.push_back(older);
    }
    settings.setWebsocketSortOrders(orders);
    entryStore->run([orders](ChannelEntryStore& store) { store.setSortOrders(orders); },
                    [self = strongSelf()] { self->reloadEntries(false); });
}

}  // namespace tarn
