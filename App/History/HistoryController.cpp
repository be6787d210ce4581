// The compact history's screen: rows, bars, sheets, refreshes, selection, editing mode and the detail sheet.
#include "App/History/HistoryController.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "App/Sheets/ConsoleController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Views/EntryCells.h"
#include "App/History/EntryOperations.h"
#include "App/History/FilterController.h"
#include "App/History/HostProvider.h"
#include "App/Views/Alerts.h"
#include "App/Settings/OptionsController.h"
#include "App/Settings/SettingsController.h"
#include "App/Views/ReviewPrompt.h"
#include "App/History/HistoryFunctions.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

constexpr ui::CGFloat editingItemSpace = 10;
constexpr ui::CGFloat terminalFontSize = 14;

// A row standing for an entry's UUID, to find the row the table shows for it.
HistoryController::Row rowKey(const foundation::UUID& uuid) {
    auto entry = std::make_shared<Entry>();
    entry->uuid = uuid;
    return {std::move(entry)};
}

}  // namespace

HistoryController::HistoryController(std::shared_ptr<Document> documentValue, std::shared_ptr<TunnelManager> manager,
                                     std::shared_ptr<Actor<EntryStore>> entries, std::shared_ptr<Actor<CookieJar>> jar,
                                     std::shared_ptr<Actor<LogStore>> log, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::plain),
      settings(settingsValue),
      document(std::move(documentValue)),
      tunnelManager(std::move(manager)),
      entryStore(std::move(entries)),
      cookieJar(std::move(jar)),
      logStore(std::move(log)),
      proxyItem(std::make_shared<SwitchItem>()) {
    defineAction("updatedAppearanceWith:", [this](ui::Sender) {
        historyStyle = settings.appearanceHistoryStyle();
        ui::mainActorTask([weak = ui::Weak<HistoryController>(this)] {
            HistoryController* self = weak.get();
            if (!self || !self->dataSource) return;
            // Every row is made again, in the new style and font.
            auto snapshot = self->dataSource->snapshot();
            snapshot.reloadItems(snapshot.itemIdentifiers());
            self->dataSource->apply(std::move(snapshot), false);
        });
    });
    defineAction("updatedLogWith:", [this](ui::Sender) {
        logStore->run([](LogStore& store) { return store.filtered().size(); },
                      [weak = ui::Weak<HistoryController>(this)](std::size_t count) {
                          HistoryController* self = weak.get();
                          if (!self) return;
                          self->proxyItem->subtitle = count == 0 ? "Console" : "Console (" + std::to_string(count) + ")";
                          self->proxyItem->applyStatus(self->proxyItem->status, self->proxyItem->subtitle);
                      });
    });
    // Delete (the key, or the History menu's Delete Message) takes the row the keyboard is on; in editing mode,
    // the rows selected.
    defineAction("deleteItem:", [this](ui::Sender) {
        ui::TableView& table = tableView();
        if (table.isEditing()) {
            if (!table.indexPathsForSelectedRows().empty()) deleteSelection();
            return;
        }
        const auto focused = table.focusedIndexPath();
        if (!focused || !dataSource) return;
        if (const auto row = dataSource->itemIdentifierFor(*focused); row && row->entry) deleteEntry(*row->entry);
    });
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, std::string(updatedAppearance),
                       [this](const ui::Notification&) { perform("updatedAppearanceWith:", nullptr); });
    center.addObserver(this, std::string(updatedProxyStatus), [this](const ui::Notification& notification) {
        if (auto status = notification.objectAs<TunnelManager::Status>()) applyProxyStatus(switchStatus(*status));
    });
    center.addObserver(this, std::string(updatedLog), [this](const ui::Notification&) { perform("updatedLogWith:", nullptr); });
    historyStyle = settings.appearanceHistoryStyle();
}

HistoryController::~HistoryController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("HistoryController");
}

void HistoryController::loadView() {
    ui::TableViewController::loadView();
    ui::TableView& table = tableView();
    dataSource = std::make_shared<DataSource>(
        table, [this](ui::TableView& t, const ui::IndexPath& indexPath, const Row& row) { return cell(t, indexPath, row); });
    dataSource->defaultRowAnimation = ui::TableViewRowAnimation::fade;
    // A replaced snapshot holds a reference for each row of the history: released where the rows are read, not on
    // the main queue.
    dataSource->releasingSnapshot = [store = std::weak_ptr<Actor<EntryStore>>(entryStore)](DataSource::Snapshot&& replaced) {
        if (auto strong = store.lock())
            strong->run([replaced = std::make_shared<DataSource::Snapshot>(std::move(replaced))](EntryStore&) mutable { replaced.reset(); },
                        [] {});
    };
    table.allowsMultipleSelectionDuringEditing = true;
    table.accessibilityLabel = "HTTP History";
    // The keyboard walks the rows with the app knowing where it is (Delete takes that row); a row is selected
    // only when opened.
    table.allowsFocus = true;
    table.remembersLastFocusedIndexPath = true;
    table.registerClass<TerminalEntryCell>(terminalCell);
    table.registerClass<CompactEntryCell>(compactCell);
}

void HistoryController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    // Rows are as tall as their cells' two or three lines.
    tableView().rowHeight = ui::TableView::automaticDimension;
    ui::Weak<HistoryController> weak(this);
    proxyItem->switching = [weak](bool isOn) {
        if (HistoryController* self = weak.get()) self->toggleProxy(isOn);
    };
    proxyItem->tapping = [weak] {
        if (HistoryController* self = weak.get()) self->showConsole();
    };
    updateBarItems(false, false);
}

void HistoryController::traitCollectionDidChange(const ui::TraitCollection& previous) {
    ui::TableViewController::traitCollectionDidChange(previous);
    if (previous.horizontalSizeClass != ui::SizeClass::compact ||
        traitCollection().horizontalSizeClass != ui::SizeClass::regular) {
        return;
    }
    ui::NavigationController* shown = presentedNavigation();
    if (!shown || shown->isBeingDismissed() || shown->viewControllers().empty() ||
        !dynamic_cast<TransactionController*>(shown->viewControllers().front().get())) {
        return;
    }
    // Its disappearing lowers the table and ends the selection.
    dismiss(false);
}

void HistoryController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The switch learns the tunnel's state from the status this posts.
    ne::TunnelProviderManager::loadAllFromPreferences(
        [manager = std::weak_ptr<TunnelManager>(tunnelManager)](
            std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>> managers, std::optional<ne::VPNError>) {
            if (auto strong = manager.lock())
                strong->updateStatus(managers, [](const TunnelManager::Status& status) { TunnelManager::postStatus(status); });
        });
    ui::mainActorTask([weak = ui::Weak<HistoryController>(this)] {
        if (HistoryController* self = weak.get()) self->reloadData(false);
    });
}

ui::Font HistoryController::terminalFont() const {
    const ui::Font font = settings.appearanceSystemFont()
                              ? ui::Font::monospacedSystemFont(terminalFontSize, ui::FontWeight::regular)
                              : ui::Font::named(std::string(EditorView::fontFamily(settings.appearanceFont())), terminalFontSize);
    return ui::FontMetrics(ui::TextStyle::body).scaledFont(font);
}

std::shared_ptr<ui::TableViewCell> HistoryController::cell(ui::TableView& table, const ui::IndexPath& indexPath, const Row& row) {
    if (historyStyle == HistoryStyle::terminal) {
        auto terminal = table.dequeueReusableCell<TerminalEntryCell>(terminalCell, indexPath);
        terminal->configure(*row.entry, terminalFont());
        return terminal;
    }
    auto compact = table.dequeueReusableCell<CompactEntryCell>(compactCell, indexPath);
    compact->configure(*row.entry);
    return compact;
}

// Refreshes

void HistoryController::reloadData(bool animatingDifferences, std::function<void()> completion) {
    // The snapshot is made where the rows are read, so the main queue only diffs it: a row per stored entry is
    // work in proportion to the history, and a refresh during a capture should cost what changed.
    entryStore->run(
        [](EntryStore& store) {
            EntryStore::Rows stored = store.sortedRows();
            std::vector<Row> rows;
            rows.reserve(stored.rows.size());
            // Each row keeps the read's versions readable without copying them.
            for (const auto& row : stored.rows) rows.push_back({std::shared_ptr<const Entry>(stored.keepAlive, row.entry)});
            DataSource::Snapshot snapshot;
            snapshot.appendSections({0});
            snapshot.appendItems(std::move(rows));
            return std::make_pair(std::move(snapshot), store.count());
        },
        [weak = ui::Weak<HistoryController>(this), animatingDifferences,
         completion = std::move(completion)](std::pair<DataSource::Snapshot, std::size_t> read) {
            HistoryController* self = weak.get();
            if (!self) return;
            self->loadViewIfNeeded();
            self->dataSource->apply(std::move(read.first), animatingDifferences);
            self->updateEmptyState(read.second);
            if (completion) completion();
        });
}

void HistoryController::reconfigure(const std::vector<Entry>& entries, std::function<void()> completion) {
    std::vector<foundation::UUID> uuids;
    for (const Entry& entry : entries) uuids.push_back(entry.uuid);
    entryStore->run(
        [uuids](EntryStore& store) {
            std::vector<Entry> current;
            for (const auto& uuid : uuids)
                if (auto entry = store.entry(uuid)) current.push_back(std::move(*entry));
            return current;
        },
        [weak = ui::Weak<HistoryController>(this), entries, completion = std::move(completion)](std::vector<Entry> current) {
            HistoryController* self = weak.get();
            if (!self) return;
            self->loadViewIfNeeded();
            auto latest = [&](const foundation::UUID& uuid) -> const Entry* {
                for (const Entry& entry : current)
                    if (entry.uuid == uuid) return &entry;
                return nullptr;
            };
            // The table as it is now, after the read: rows removed meanwhile are not marked.
            std::vector<Row> items = self->dataSource->snapshot().itemIdentifiersInSection(0);
            const std::vector<Row> changed = HistoryController::rows(items, entries);
            if (!changed.empty()) {
                const std::unordered_set<Row, RowHash> marked(changed.begin(), changed.end());
                for (Row& item : items) {
                    if (!marked.contains(item)) continue;
                    if (const Entry* stored = latest(item.entry->uuid)) item.entry = std::make_shared<const Entry>(*stored);
                }
                DataSource::Snapshot snapshot;
                snapshot.appendSections({0});
                snapshot.appendItems(std::move(items));
                snapshot.reconfigureItems(changed);
                self->dataSource->apply(std::move(snapshot), false);
            }
            if (self->messageState) {
                for (const Entry& entry : entries) {
                    if (entry.uuid != self->messageState->uuid) continue;
                    const Entry* stored = latest(entry.uuid);
                    self->showTransaction(stored ? *stored : entry);
                    break;
                }
            }
            if (completion) completion();
        });
}

void HistoryController::reconfigure(const std::vector<std::shared_ptr<const Entry>>& entries,
                                    std::function<void()> completion) {
    std::vector<Entry> copies;
    copies.reserve(entries.size());
    for (const auto& entry : entries) copies.push_back(*entry);
    reconfigure(copies, std::move(completion));
}

void HistoryController::updateEmptyState(std::size_t storedCount) {
    if (storedCount > 0) {
        tableView().setBackgroundView(nullptr);
        return;
    }
    tableView().setBackgroundView(std::make_shared<TableBackgroundView>(
        std::nullopt, "No Messages",
        "Record HTTP traffic to message history by enabling proxy and generating requests in your target app.", false));
}

void HistoryController::scrollToTop() {
    ui::TableView& table = tableView();
    const auto visible = table.indexPathsForVisibleRows();
    if (visible.empty()) return;
    if (visible.front() == ui::IndexPath{0, 0} && lastOffset) {
        table.setContentOffset({0, *lastOffset}, true);
        lastOffset.reset();
        return;
    }
    lastOffset = table.contentOffset().y;
    table.scrollToRow({0, 0}, ui::TableViewScrollPosition::top, true);
}

std::vector<HistoryController::Row> HistoryController::rows(const std::vector<ui::IndexPath>& indexPaths) const {
    std::vector<Row> found;
    if (!dataSource) return found;
    for (const auto& indexPath : indexPaths)
        if (auto row = dataSource->itemIdentifierFor(indexPath)) found.push_back(std::move(*row));
    return found;
}

std::vector<HistoryController::Row> HistoryController::rows(const std::vector<Row>& rows, const std::vector<Entry>& matching) {
    std::unordered_set<foundation::UUID> wanted;
    for (const Entry& entry : matching) wanted.insert(entry.uuid);
    std::vector<Row> found;
    for (const Row& row : rows)
        if (wanted.contains(row.entry->uuid)) found.push_back(row);
    return found;
}

// Bars

void HistoryController::updateBarItems(bool isEditing, bool animated) {
    (void)animated;
    ui::Weak<HistoryController> weak(this);
    auto item = [weak](std::optional<std::string> title, std::optional<std::string> symbol, void (HistoryController::*operation)()) {
        auto result = ui::BarButtonItem::withPrimaryAction(
            ui::Action::make("", symbol ? std::optional(ui::Image::systemName(*symbol)) : std::nullopt, [weak, operation](ui::Action&) {
                if (HistoryController* self = weak.get()) (self->*operation)();
            }));
        result->title = std::move(title);
        return result;
    };
    auto systemItem = [weak](ui::BarButtonItem::SystemItem kind, void (HistoryController::*operation)()) {
        return ui::BarButtonItem::withSystemItem(kind, ui::Action::make("", std::nullopt, [weak, operation](ui::Action&) {
                                                     if (HistoryController* self = weak.get()) (self->*operation)();
                                                 }));
    };
    ui::NavigationItem& navigation = navigationItem();
    if (isEditing) {
        deleteItem = item("Delete", std::nullopt, &HistoryController::deleteSelection);
        deleteItem->tintColor = ui::Color::systemRed();
        deleteItem->isEnabled = false;
        filterByHostItem = item("Filter", std::nullopt, &HistoryController::filterSelectedHosts);
        filterByHostItem->isEnabled = false;
        selectAllItem = item("Select All", std::nullopt, &HistoryController::toggleSelectAll);
        navigation.leftBarButtonItems = {deleteItem, ui::BarButtonItem::fixedSpace(editingItemSpace), filterByHostItem,
                                         ui::BarButtonItem::fixedSpace(editingItemSpace), selectAllItem};
        navigation.rightBarButtonItems = {systemItem(ui::BarButtonItem::SystemItem::done, &HistoryController::finishEditing)};
        return;
    }
    auto settingsItem = item(std::nullopt, "gear", &HistoryController::showSettings);
    settingsItem->accessibilityLabel = "Settings";
    auto optionsItem = item(std::nullopt, "info.circle", &HistoryController::showOptions);
    optionsItem->accessibilityLabel = "Options";
    filterItem = item(std::nullopt, std::nullopt, &HistoryController::showFilter);
    filterItem->accessibilityLabel = "Filter";
    updateFilterImage();
    navigation.leftBarButtonItems = {settingsItem, proxyItem};
    navigation.rightBarButtonItems = {systemItem(ui::BarButtonItem::SystemItem::close, &HistoryController::close),
                                      optionsItem, filterItem};
}

void HistoryController::updateFilterImage() {
    if (!filterItem) return;
    filterItem->image = ui::Image::systemName(settings.filter().isEmpty() ? "line.3.horizontal.decrease"
                                                                          : "line.3.horizontal.decrease.circle.fill");
    filterItem->accessibilityValue = filterValue(settings.filter());
}

void HistoryController::applyProxyStatus(const std::optional<VPNStatus>& status) {
    proxyItem->status = status;
    proxyItem->applyStatus(status, proxyItem->subtitle);
}

void HistoryController::toggleProxy(bool isOn) {
    const TunnelManager::Status& status = tunnelManager->status();
    if (!status.installed) {
        proxyItem->toggle->setOn(false, true);
        presentReplacing(*this, std::make_shared<ui::NavigationController>(
                                    std::make_shared<InstallProxyController>(tunnelManager, settings)),
                         true);
        return;
    }
    if (!isOn) {
        if (status.isConnected()) tunnelManager->stopTunnel();
        return;
    }
    tunnelManager->start([weak = ui::Weak<HistoryController>(this)](const TunnelManager::Result& result) {
        HistoryController* self = weak.get();
        if (!self || !std::holds_alternative<std::string>(result)) return;
        // A start that failed before the tunnel moved posts no status: the switch shows the state it is in.
        self->applyProxyStatus(switchStatus(self->tunnelManager->status()));
        showTunnelStartFailure(result, *self);
    });
}

void HistoryController::close() {
    if (presentedViewController()) dismiss(true);
    if (closing) closing();
}

void HistoryController::showSettings() {
    presentReplacing(*this,
                     std::make_shared<ui::NavigationController>(std::make_shared<SettingsController>(tunnelManager, settings)),
                     true);
}

void HistoryController::showOptions() {
    auto options = std::make_shared<OptionsController>(document, cookieJar, settings);
    options->dismissing = [weak = ui::Weak<HistoryController>(this)] {
        if (HistoryController* self = weak.get()) self->lowerTable();
    };
    presentSheet(options);
}

void HistoryController::showConsole() {
    auto console = std::make_shared<ConsoleController>(logStore, settings);
    ui::Weak<HistoryController> weak(this);
    console->selecting = [weak](const LogItem& item) {
        if (HistoryController* self = weak.get()) self->revealEntry(item);
    };
    console->dismissing = [weak] {
        if (HistoryController* self = weak.get()) self->lowerTable();
    };
    console->deleting = [weak] {
        if (HistoryController* self = weak.get()) self->clearLog();
    };
    presentSheet(console);
}

void HistoryController::revealEntry(const LogItem& item) {
    entryStore->run(
        [date = item.date](EntryStore& store) -> std::optional<foundation::UUID> {
            const auto nearest = store.nearestEntry(date);
            return nearest ? std::optional(nearest->uuid) : std::nullopt;
        },
        [weak = ui::Weak<HistoryController>(this)](std::optional<foundation::UUID> uuid) {
            HistoryController* self = weak.get();
            if (!self || !uuid || !self->dataSource) return;
            if (auto indexPath = self->dataSource->indexPathFor(rowKey(*uuid)))
                self->tableView().scrollToRow(*indexPath, ui::TableViewScrollPosition::middle, true);
        });
}

void HistoryController::clearLog() {
    auto store = logStore;
    store->run([](LogStore& log) { log.clear(); },
               [store] { ui::NotificationCenter::defaultCenter().post(std::string(updatedLog), store); });
}

void HistoryController::showFilter() {
    auto filter = std::make_shared<FilterController>(settings.filter(), std::make_shared<StoreHostProvider<EntryStore>>(entryStore),
                                                     Tool::history, settings);
    ui::Weak<HistoryController> weak(this);
    filter->updating = [weak](const Filter& changed) {
        HistoryController* self = weak.get();
        if (!self) return;
        self->settings.setFilter(changed);
        self->updateFilterImage();
        self->applyFilter(changed);
    };
    filter->dismissing = [weak] {
        if (HistoryController* self = weak.get()) self->lowerTable();
    };
    presentSheet(filter);
}

void HistoryController::applyFilter(const Filter& filter) {
    entryStore->run([filter](EntryStore& store) { store.setFilter(filter); }, [weak = ui::Weak<HistoryController>(this)] {
        if (HistoryController* self = weak.get()) self->reloadData(true);
    });
    announceFilterCount(*entryStore);
}

// Sheets

ui::NavigationController* HistoryController::presentedNavigation() const {
    return dynamic_cast<ui::NavigationController*>(presentedViewController());
}

void HistoryController::presentSheet(std::shared_ptr<ui::ViewController> screen) {
    if (ui::NavigationController* navigation = presentedNavigation()) {
        const auto shown = navigation->viewControllers();
        if (!shown.empty() && typeid(*shown.front()) == typeid(*screen)) {
            dismiss(true);
            return;
        }
        // The sheet stays up with the new screen; the one it replaces lowered the table on its way out.
        navigation->setViewControllers({screen}, false);
        adjustBottomInset(*screen);
        return;
    }
    presentInSheet(std::move(screen));
}

void HistoryController::presentInSheet(std::shared_ptr<ui::ViewController> screen) {
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    configureSheetPresentation(*navigation);
    if (ui::SheetPresentationController* sheet = navigation->sheetPresentationController()) sheet->delegate = this;
    presentReplacing(*this, navigation, true, [weak = ui::Weak<HistoryController>(this), shown = ui::Weak<ui::ViewController>(screen.get())] {
        HistoryController* self = weak.get();
        ui::ViewController* screenShown = shown.get();
        if (self && screenShown) self->adjustBottomInset(*screenShown);
    });
}

void HistoryController::presentAfterDismissing(std::shared_ptr<ui::ViewController> controller) {
    presentReplacing(*this, std::move(controller), true);
}

void HistoryController::adjustBottomInset(ui::ViewController& screen) {
    ui::View* sheetView = screen.viewIfLoaded();
    if (!sheetView) return;
    // The sheet's content takes its final frame in the window's layout pass.
    if (ui::View* window = sheetView->window()) window->layoutIfNeeded();
    ui::TableView& table = tableView();
    const ui::CGFloat lift = std::max<ui::CGFloat>(0, sheetView->frame.size.height - table.safeAreaInsets().bottom);
    animateWithDefaultDuration([&] {
        ui::EdgeInsets inset = table.contentInset;
        inset.bottom = lift;
        table.contentInset = inset;
        table.verticalScrollIndicatorInsets.bottom = lift;
    });
    if (const auto selected = table.indexPathForSelectedRow()) table.scrollRectToVisible(table.rectForRow(*selected), true);
}

void HistoryController::lowerTable() {
    ui::TableView& table = tableView();
    animateWithDefaultDuration([&] {
        ui::EdgeInsets inset = table.contentInset;
        inset.bottom = 0;
        table.contentInset = inset;
        table.verticalScrollIndicatorInsets.bottom = 0;
    });
}

void HistoryController::sheetPresentationControllerDidChangeSelectedDetentIdentifier(ui::SheetPresentationController& sheet) {
    auto* navigation = dynamic_cast<ui::NavigationController*>(sheet.presentedViewController.get());
    if (ui::ViewController* screen = navigation ? navigation->topViewController() : nullptr) adjustBottomInset(*screen);
}

// Selection and editing mode

std::optional<ui::IndexPath> HistoryController::willSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (table.isEditing()) return indexPath;
    if (table.indexPathForSelectedRow() == indexPath) {
        if (presentedViewController()) dismiss(true);
        return std::nullopt;
    }
    return indexPath;
}

void HistoryController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0) return;
    if (table.isEditing()) return updateSelectionTitles(static_cast<int>(table.indexPathsForSelectedRows().size()));
    const auto row = dataSource->itemIdentifierFor(indexPath);
    if (!row) return;
    steppingTo_.reset();
    entryStore->run([uuid = row->entry->uuid](EntryStore& store) { return store.entry(uuid); },
                    [weak = ui::Weak<HistoryController>(this)](std::optional<Entry> entry) {
                        if (HistoryController* self = weak.get(); self && entry) self->showTransaction(*entry);
                    });
}

void HistoryController::didDeselectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && table.isEditing())
        updateSelectionTitles(static_cast<int>(table.indexPathsForSelectedRows().size()));
}

void HistoryController::didBeginMultipleSelectionInteractionAt(ui::TableView&, const ui::IndexPath&) {
    if (isEditing()) return;
    setEditing(true, true);
    updateBarItems(true, true);
    if (presentedViewController()) dismiss(true);
}

void HistoryController::updateSelectionTitles(int count) {
    auto titled = [count](ui::BarButtonItem* item, const std::string& title) {
        if (!item) return;
        item->title = count < 1 ? title : title + " (" + std::to_string(count) + ")";
        item->isEnabled = count >= 1;
    };
    titled(deleteItem.get(), "Delete");
    titled(filterByHostItem.get(), "Filter");
    if (selectAllItem) selectAllItem->title = count == dataSource->numberOfItems() ? "Deselect All" : "Select All";
}

void HistoryController::toggleSelectAll() {
    ui::TableView& table = tableView();
    const int rowCount = dataSource->numberOfItems();
    if (static_cast<int>(table.indexPathsForSelectedRows().size()) == rowCount) {
        for (int row = 0; row < rowCount; ++row) table.deselectRow({0, row}, true);
        updateSelectionTitles(0);
        return;
    }
    for (int row = 0; row < rowCount; ++row) table.selectRow(ui::IndexPath{0, row}, true, ui::TableViewScrollPosition::none);
    updateSelectionTitles(rowCount);
}

void HistoryController::finishEditing() {
    setEditing(false, true);
    updateBarItems(false, true);
}

void HistoryController::deleteSelection() {
    const std::vector<Row> selected = rows(tableView().indexPathsForSelectedRows());
    updateSelectionTitles(0);
    std::vector<foundation::UUID> uuids;
    std::vector<std::int64_t> numbers;
    for (const Row& row : selected) {
        uuids.push_back(row.entry->uuid);
        numbers.push_back(row.entry->number);
    }
    entryStore->run([uuids](EntryStore& store) { store.removeEntries(uuids); },
                    [weak = ui::Weak<HistoryController>(this), selected, uuids, numbers] {
                        HistoryController* self = weak.get();
                        if (!self) return;
                        storeHistory(*self->document, {}, uuids);
                        for (const Row& row : selected) self->document->removeBodyFile(*row.entry);
                        self->reloadData(true);
                        announceDeleted(numbers);
                    });
}

void HistoryController::filterSelectedHosts() {
    const std::vector<Row> selected = rows(tableView().indexPathsForSelectedRows());
    finishEditing();
    std::set<std::string> hosts;
    for (const Row& row : selected) hosts.insert(row.entry->transaction.target.host);
    Filter filter = settings.filter();
    for (const std::string& host : hosts) filter.hosts.push_back({host, true});
    settings.setFilter(filter);
    updateFilterImage();
    showFilter();
    applyFilter(filter);
}

// The detail sheet

void HistoryController::showTransaction(const Entry& entry) {
    ui::NavigationController* shownNavigation = presentedNavigation();
    std::shared_ptr<TransactionController> detail;
    if (shownNavigation && !shownNavigation->viewControllers().empty())
        detail = std::dynamic_pointer_cast<TransactionController>(shownNavigation->viewControllers().front());
    std::shared_ptr<ui::NavigationController> newNavigation;
    if (!detail) {
        detail = std::make_shared<TransactionController>(document, messageMode, settings);
        if (!shownNavigation) {
            newNavigation = std::make_shared<ui::NavigationController>(detail);
            configureSheetPresentation(*newNavigation);
            if (ui::SheetPresentationController* sheet = newNavigation->sheetPresentationController()) sheet->delegate = this;
        }
    }
    messageState = entry;
    detail->transaction = entry.transaction;
    detail->selection = messageSelection;
    detail->updateMessage();

    ui::Weak<HistoryController> weak(this);
    auto forEntry = [weak, entry](void (HistoryController::*operation)(const Entry&)) {
        return [weak, entry, operation] {
            if (HistoryController* self = weak.get()) (self->*operation)(entry);
        };
    };
    detail->sharing = [weak](const std::string& name, std::optional<Family> family, const HTTP::Body& body) {
        if (HistoryController* self = weak.get()) self->shareBody(name, family, body);
    };
    detail->dismissing = [weak] {
        if (HistoryController* self = weak.get()) self->dismissTransaction();
    };
    detail->editingRequest = forEntry(&HistoryController::editRequest);
    detail->matching = forEntry(&HistoryController::addMatchRule);
    detail->filtering = forEntry(&HistoryController::filterByHost);
    detail->changingSelection = [weak](TransactionController::Selection selection) {
        if (HistoryController* self = weak.get()) self->messageSelection = selection;
    };
    detail->changingMode = [weak, entry](Message::Mode mode) {
        HistoryController* self = weak.get();
        if (!self) return;
        self->messageMode = mode;
        self->showTransaction(entry);
    };
    detail->navigatingBack = forEntry(&HistoryController::showPreviousEntry);
    detail->navigatingNext = forEntry(&HistoryController::showNextEntry);

    if (!newNavigation) {
        // Another sheet was up: the detail takes its place there, and the table stays lifted above it.
        if (shownNavigation && shownNavigation->viewControllers().front() != detail) {
            shownNavigation->setViewControllers({detail}, false);
            adjustBottomInset(*detail);
        }
        return;
    }
    detail->view().layoutIfNeeded();
    presentReplacing(*this, newNavigation, true, [weak, shown = ui::Weak<TransactionController>(detail.get())] {
        HistoryController* self = weak.get();
        if (self && shown) self->adjustBottomInset(*shown.get());
    });
    scheduleReviewPrompt(settings);
}

void HistoryController::dismissTransaction() {
    messageState.reset();
    steppingTo_.reset();
    lowerTable();
    tableView().selectRow(std::nullopt, true, ui::TableViewScrollPosition::none);
}

void HistoryController::showPreviousEntry(const Entry& shown) { stepEntry(shown, -1); }

void HistoryController::showNextEntry(const Entry& shown) { stepEntry(shown, 1); }

void HistoryController::stepEntry(const Entry& shown, int offset) {
    // The neighbour in the list as the table shows it, looked up again by its UUID: the neighbour of the entry
    // the last step is still on its way to, if any.
    const auto at = dataSource->indexPathFor(rowKey(steppingTo_.value_or(shown.uuid)));
    if (!at) return;
    const auto next = dataSource->itemIdentifierFor({0, at->row + offset});
    if (!next) return;
    const foundation::UUID target = next->entry->uuid;
    steppingTo_ = target;
    entryStore->run([target](EntryStore& store) { return store.entry(target); },
                    [weak = ui::Weak<HistoryController>(this), target](std::optional<Entry> entry) {
                        HistoryController* self = weak.get();
                        if (!self) return;
                        if (self->steppingTo_ == target) self->steppingTo_.reset();
                        if (!entry) return;
                        self->showTransaction(*entry);
                        const auto indexPath = self->dataSource->indexPathFor(rowKey(entry->uuid));
                        if (!indexPath) return;
                        ui::TableView& table = self->tableView();
                        table.selectRow(*indexPath, false, ui::TableViewScrollPosition::none);
                        table.scrollRectToVisible(table.rectForRow(*indexPath), false);
                    });
}

}  // namespace tarn
