// The compact-width WebSocket history's bars and editing mode, its sheets (share, filter, console, settings,
// install guide) and the proxy switch.

#include <set>

#include "App/Sheets/ConsoleController.h"
#include "App/History/FilterController.h"
#include "App/History/HostProvider.h"
#include "App/Views/Alerts.h"
#include "App/History/HistoryFunctions.h"
#include "App/Settings/SettingsController.h"
#include "App/Sockets/SocketsController.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

// The first controller of the navigation controller the screen presents, when it is a T.
template <class T> T* presentedRoot(const ui::ViewController& screen) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(screen.presentedViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return dynamic_cast<T*>(navigation->viewControllers().front().get());
}

std::shared_ptr<ui::BarButtonItem> titledItem(const std::string& title, std::function<void()> tapped) {
    auto item = std::make_shared<ui::BarButtonItem>();
    item->title = title;
    item->primaryAction = ui::Action::make(title, std::nullopt, [tapped = std::move(tapped)](ui::Action&) { tapped(); });
    return item;
}

}  // namespace

void SocketsController::updateBarItems(bool isEditing, bool) {
    ui::Weak<SocketsController> weak(this);
    auto run = [weak](void (SocketsController::*operation)()) {
        return [weak, operation] {
            if (SocketsController* self = weak.get()) (self->*operation)();
        };
    };
    deleteItem = titledItem("Delete", run(&SocketsController::deleteSelectedRows));
    deleteItem->tintColor = ui::Color::systemRed();
    deleteItem->isEnabled = false;
    filterByHostItem = titledItem("Filter", run(&SocketsController::filterSelectedHosts));
    filterByHostItem->isEnabled = false;
    selectAllItem = titledItem("Select All", run(&SocketsController::toggleSelectAll));
    filterItem = makeFilterItem(settings.websocketFilter(), run(&SocketsController::showFilter));

    if (isEditing) {
        navigationItem().leftBarButtonItems = {deleteItem, ui::BarButtonItem::fixedSpace(10), filterByHostItem,
                                               ui::BarButtonItem::fixedSpace(10), selectAllItem};
        auto done = std::make_shared<ui::BarButtonItem>();
        done->systemItem = ui::BarButtonItem::SystemItem::done;
        done->primaryAction = ui::Action::make("Done", std::nullopt, [end = run(&SocketsController::endEditing)](ui::Action&) { end(); });
        navigationItem().rightBarButtonItems = {done};
        return;
    }
    auto settingsItem = ui::BarButtonItem::withImage(ui::Image::systemName("gear"), ui::BarButtonItem::Style::plain, this,
                                                     "showSettings:");
    settingsItem->accessibilityLabel = "Settings";
    navigationItem().leftBarButtonItems = {settingsItem, proxyItem};
    navigationItem().rightBarButtonItems = {ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close:"),
                                            filterItem};
}

void SocketsController::updateEditingItems(int selectedCount) {
    const bool any = selectedCount >= 1;
    const std::string count = std::to_string(selectedCount);
    if (deleteItem) {
        deleteItem->title = any ? "Delete (" + count + ")" : "Delete";
        deleteItem->isEnabled = any;
    }
    if (filterByHostItem) {
        filterByHostItem->title = any ? "Filter (" + count + ")" : "Filter";
        filterByHostItem->isEnabled = any;
    }
    if (selectAllItem)
        selectAllItem->title = selectedCount == tableView().numberOfRowsInSection(0) ? "Deselect All" : "Select All";
}

void SocketsController::didBeginMultipleSelectionInteractionAt(ui::TableView&, const ui::IndexPath&) {
    if (isEditing()) return;
    setEditing(true, true);
    updateBarItems(true, true);
    if (presentedViewController()) dismiss(true);
}

void SocketsController::toggleSelectAll() {
    ui::TableView& table = tableView();
    const int selected = static_cast<int>(table.indexPathsForSelectedRows().size());
    const int rows = table.numberOfRowsInSection(0);
    if (selected == rows) {
        for (int row = 0; row < selected; ++row) table.deselectRow({0, row}, true);
        return updateEditingItems(0);
    }
    for (int row = 0; row < rows; ++row) table.selectRow(ui::IndexPath{0, row}, true, ui::TableViewScrollPosition::none);
    updateEditingItems(rows);
}

std::vector<WebSocket::ChannelEntry> SocketsController::selectedEntries() {
    std::vector<WebSocket::ChannelEntry> entries;
    for (const auto& indexPath : tableView().indexPathsForSelectedRows())
        if (const auto row = dataSource().itemIdentifierFor(indexPath)) entries.push_back(**row);
    return entries;
}

void SocketsController::deleteSelectedRows() {
    auto entries = selectedEntries();
    updateEditingItems(0);
    ui::mainActorTask([self = strongSelf(), entries = std::move(entries)] { self->removeEntries(entries); });
}

void SocketsController::filterSelectedHosts() {
    const auto entries = selectedEntries();
    setEditing(false, true);
    updateBarItems(false, true);
    std::set<std::string> hosts;
    for (const auto& entry : entries) hosts.insert(entry.target.host);
    Filter filter = settings.websocketFilter();
    for (const auto& host : hosts) filter.hosts.push_back(EnabledItem{host, true});
    settings.setWebsocketFilter(filter);
    if (filterItem) filterItem->image = filterImage(filter);
    showFilter();
    ui::mainActorTask([self = strongSelf(), filter] { self->applyFilter(filter); });
}

void SocketsController::endEditing() {
    setEditing(false, true);
    updateBarItems(false, true);
}

void SocketsController::share(const std::string& uri, const foundation::Data& data) {
    shareMessage(*this, uri, data, [this](ui::PopoverPresentationController& popover) { popover.sourceView = &tableView(); });
}

void SocketsController::showFilter() {
    if (presentedRoot<FilterController>(*this)) return dismiss(true);
    auto editor = std::make_shared<FilterController>(settings.websocketFilter(),
                                                     std::make_shared<StoreHostProvider<ChannelEntryStore>>(entryStore),
                                                     Tool::websocket, settings);
    ui::Weak<SocketsController> weak(this);
    editor->updating = [weak](const Filter& filter) {
        SocketsController* self = weak.get();
        if (!self) return;
        self->settings.setWebsocketFilter(filter);
        if (self->filterItem) self->filterItem->image = filterImage(filter);
        self->applyFilter(filter);
    };
    editor->dismissing = [weak] {
        if (weak) animateWithDefaultDuration([weak] { weak->setBottomInset(0); });
    };
    auto navigation = std::make_shared<ui::NavigationController>(editor);
    configureSheetPresentation(*navigation);
    presentReplacing(*this, navigation, true, [weak, shown = ui::Weak<FilterController>(editor)] {
        if (weak && shown) weak->adjustBottomInset(*shown.get());
    });
}

void SocketsController::applyFilter(const Filter& filter, std::function<void()> completion) {
    entryStore->run([filter](ChannelEntryStore& store) { store.setFilter(filter); },
                    [self = strongSelf(), completion = std::move(completion)] { self->reloadRows(true, completion); });
}

void SocketsController::filterByHost(const std::string& host) {
    Filter filter = settings.websocketFilter();
    filter.hosts.push_back(EnabledItem{host, true});
    settings.setWebsocketFilter(filter);
    if (filterItem) filterItem->image = filterImage(filter);
    showFilter();
    ui::mainActorTask([self = strongSelf(), filter] { self->applyFilter(filter); });
}

void SocketsController::switchProxy(bool isOn) { tarn::switchProxy(*this, tunnelManager, settings, *proxyItem, isOn); }

void SocketsController::showConsole() {
    if (presentedRoot<ConsoleController>(*this)) return dismiss(true);
    auto console = std::make_shared<ConsoleController>(logStore, settings);
    ui::Weak<SocketsController> weak(this);
    console->selecting = [weak](const LogItem& item) {
        if (weak) weak->scrollToEntry(item);
    };
    console->dismissing = [weak] {
        if (weak) animateWithDefaultDuration([weak] { weak->setBottomInset(0); });
    };
    console->deleting = [weak] {
        if (weak) clearLog(weak->logStore);
    };
    auto navigation = std::make_shared<ui::NavigationController>(console);
    configureSheetPresentation(*navigation);
    presentReplacing(*this, navigation, true, [weak, shown = ui::Weak<ConsoleController>(console)] {
        if (weak && shown) weak->adjustBottomInset(*shown.get());
    });
}

void SocketsController::scrollToEntry(const LogItem& item) {
    entryStore->run([date = item.date](ChannelEntryStore& store) { return store.nearestEntry(date); },
                    [self = strongSelf()](std::optional<WebSocket::ChannelEntry> nearest) {
                        if (!nearest) return;
                        // Where the list shows that message; a message the filter hides has no row.
                        if (const auto indexPath = self->dataSource().indexPathFor(Row{std::make_shared<const WebSocket::ChannelEntry>(std::move(*nearest))}))
                            self->tableView().scrollToRow(*indexPath, ui::TableViewScrollPosition::middle, true);
                    });
}

void SocketsController::showSettings() {
    presentReplacing(*this, std::make_shared<ui::NavigationController>(std::make_shared<SettingsController>(tunnelManager, settings)),
                     true);
}

}  // namespace tarn
