// The screen, its bar, its columns, the filter, the proxy switch and the console. Row actions are in
// HistoryRowActions.cpp, refreshes and commands in HistoryUpdates.cpp.
#include "App/History/HistoryStackController.h"

#include <algorithm>
#include <map>

#include "App/Sheets/ConsoleController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/History/EntryOperations.h"
#include "App/History/FilterController.h"
#include "App/History/HostProvider.h"
#include "App/Rewrites/CookieJarController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Rules/PropertyListItems.h"
#include "App/Settings/SettingsController.h"
#include "App/Views/Alerts.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {
constexpr ui::CGFloat barSpace = 20;

Sorting initialSorting(const Settings& settings) {
    const auto stored = settings.sortOrders();
    if (stored.empty()) return {Column::Kind::id, Sorting::Order::descending};
    return {stored.front().kind, stored.front().order == Column::SortOrder::Order::ascending ? Sorting::Order::ascending
                                                                                          : Sorting::Order::descending};
}

std::vector<Column> visibleOf(const std::vector<Column>& columns) {
    std::vector<Column> visible;
    for (const Column& column : columns)
        if (!column.isHidden) visible.push_back(column);
    return visible;
}

std::shared_ptr<ui::BarButtonItem> imageItem(const std::string& symbol, const std::string& name, std::function<void()> run) {
    auto item = ui::BarButtonItem::withPrimaryAction(ui::Action::make("", ui::Image::systemName(symbol), [run](ui::Action&) { run(); }));
    item->accessibilityLabel = name;
    return item;
}
}  // namespace

HistoryStackController::HistoryStackController(std::shared_ptr<Document> documentValue,
                                               std::shared_ptr<TunnelManager> manager,
                                               std::shared_ptr<Actor<EntryStore>> entries,
                                               std::shared_ptr<Actor<CookieJar>> jar, std::shared_ptr<Actor<LogStore>> log,
                                               Settings& settingsValue)
    : StackController({}, ui::LayoutAxis::vertical, false),
      settings(settingsValue),
      document(std::move(documentValue)),
      tunnelManager(std::move(manager)),
      entryStore(std::move(entries)),
      cookieJar(std::move(jar)),
      logStore(std::move(log)),
      proxyItem(std::make_shared<SwitchItem>()),
      tableController(std::make_shared<Table>(visibleOf(settings.columns()), std::vector<EntryRow>{}, initialSorting(settings), 10, 40)),
      transactionController(std::make_shared<TransactionStackController>(document, settings)) {
    // The table is named for what it holds, as a screen reader says it on entering it.
    tableController->tableView().accessibilityLabel = "HTTP History";
    auto pane = transactionController->viewShared();
    pane->isHidden = settings.messagesIsCollapsed();
    items = {{tableController->viewShared(), StackItem::Size::none()},
             {pane, StackItem::Size::fraction(settings.messagesSplitFraction())}};
    addChild(tableController);
    addChild(transactionController);
    defineCommands();
}

HistoryStackController::~HistoryStackController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("HistoryStackController");
}

void HistoryStackController::viewDidLoad() {
    StackController::viewDidLoad();
    auto& center = ui::NotificationCenter::defaultCenter();
    ui::Weak<HistoryStackController> weak(this);
    center.addObserver(this, std::string(updatedProxyStatus), [weak](const ui::Notification& notification) {
        auto* self = weak.get();
        if (!self) return;
        // Any other object, or none, says nothing about the tunnel.
        if (auto status = notification.objectAs<TunnelManager::Status>()) self->applyProxyStatus(*status);
    });
    center.addObserver(this, std::string(updatedLog), [weak](const ui::Notification&) {
        if (!weak) return;
        weak->logStore->run([](LogStore& store) { return store.filtered().size(); }, [weak](std::size_t count) {
            auto* self = weak.get();
            if (!self) return;
            self->proxyItem->subtitle = count == 0 ? "Console" : "Console (" + std::to_string(count) + ")";
            self->proxyItem->applyStatus(self->proxyItem->status, self->proxyItem->subtitle);
        });
    });
    ui::NavigationBarAppearance appearance;
    appearance.background = ui::NavigationBarAppearance::Background::standard;
    navigationItem().scrollEdgeAppearance = appearance;
    setupNavigationBar();
    proxyItem->switching = [weak](bool isOn) {
        if (auto* self = weak.get()) self->switchProxy(isOn);
    };
    proxyItem->tapping = [weak] {
        if (auto* self = weak.get()) self->showConsole();
    };
    tableController->selectingRow = [weak](int row) {
        if (auto* self = weak.get()) self->showEntry(row);
    };
    tableController->deselectingAll = [weak] {
        if (auto* self = weak.get()) self->clearViewers();
    };
    tableController->sortingColumn = [weak](const Sorting& sorting) {
        if (auto* self = weak.get()) self->sort(sorting);
    };
    tableController->resizingColumn = [weak](Column::Kind kind, double width) {
        if (auto* self = weak.get()) self->storeColumnWidth(kind, width);
    };
    tableController->contextMenuConfiguration = [weak](const ui::IndexPath& indexPath, const EntryRow& row)
        -> std::optional<ui::ContextMenuConfiguration> {
        auto* self = weak.get();
        if (!self) return std::nullopt;
        return self->contextMenu(indexPath, *row.entry);
    };
}

void HistoryStackController::viewWillAppear(bool animated) {
    StackController::viewWillAppear(animated);
    std::weak_ptr<TunnelManager> manager = tunnelManager;
    ne::TunnelProviderManager::loadAllFromPreferences(
        [manager](std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>> managers, std::optional<ne::VPNError>) {
            if (auto strong = manager.lock())
                strong->updateStatus(managers, [](const TunnelManager::Status& status) { TunnelManager::postStatus(status); });
        });
    // The rows come from a read that may end after the screen has appeared: the first row is shown once they
    // are there.
    ui::Weak<HistoryStackController> weak(this);
    reloadData(false, [weak] {
        if (auto* self = weak.get(); self && self->isVisible()) self->tableController->selectFirstRowIfNeeded();
    });
}

void HistoryStackController::viewDidAppear(bool animated) {
    StackController::viewDidAppear(animated);
    tableController->selectFirstRowIfNeeded();
}

void HistoryStackController::setupNavigationBar() {
    ui::Weak<HistoryStackController> weak(this);
    auto run = [weak](void (HistoryStackController::*method)()) {
        return [weak, method] {
            if (auto* self = weak.get()) (self->*method)();
        };
    };
    auto settingsItem = imageItem("gear", "Settings", run(&HistoryStackController::showSettings));
    navigationItem().leftBarButtonItems = {settingsItem, ui::BarButtonItem::fixedSpace(barSpace), proxyItem};

    auto close = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close,
                                                   ui::Action::make("", std::nullopt, [weak](ui::Action&) {
                                                       if (auto* self = weak.get()) self->closeDocument();
                                                   }));
    close->accessibilityLabel = "Close";
    filterItem = imageItem("line.3.horizontal.decrease", "Filter", [weak] {
        if (auto* self = weak.get()) self->presentFilter(false);
    });
    filterItem->width = 50;
    updateFilterItem();
    auto columns = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("rectangle.split.3x1"), columnsMenu());
    columns->accessibilityLabel = "Columns";
    auto messages = imageItem("rectangle.bottomhalf.inset.filled", "Toggle Messages", run(&HistoryStackController::toggleMessages));
    auto rules = imageItem("wrench.adjustable", "Match and Replace", run(&HistoryStackController::showMatchRules));
    auto jar = imageItem("archivebox", "Cookie Jar", run(&HistoryStackController::showCookieJar));
    auto flag = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("flag"), flagMenu());
    flag->accessibilityLabel = "Flag";
    auto trash = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::trash,
                                                   ui::Action::make("", std::nullopt, [weak](ui::Action&) {
                                                       auto* self = weak.get();
                                                       if (!self) return;
                                                       self->performOnSelection([weak](const Entry& entry) {
                                                           if (auto* screen = weak.get()) screen->deleteEntry(entry);
                                                       });
                                                   }));
    trash->tintColor = ui::Color::systemRed();
    trash->accessibilityLabel = "Delete";
    auto clear = ui::Action::make("Clear History...", std::nullopt, [weak](ui::Action&) {
        if (auto* self = weak.get()) self->confirmClearHistory();
    });
    clear->attributes = ui::MenuElementAttributes{.destructive = true};
    trash->menu = ui::Menu::make("", {clear});
    auto edit = imageItem("square.and.pencil", "Edit Request", [weak] {
        if (auto* self = weak.get())
            self->performOnSelection([weak](const Entry& entry) {
                if (auto* screen = weak.get()) screen->editRequest(entry);
            });
    });
    navigationItem().rightBarButtonItems = {close, ui::BarButtonItem::fixedSpace(barSpace), filterItem, columns, messages,
                                            ui::BarButtonItem::fixedSpace(barSpace), rules, jar,
                                            ui::BarButtonItem::fixedSpace(barSpace), flag, trash, edit};
}

std::shared_ptr<ui::Menu> HistoryStackController::columnsMenu() {
    ui::Weak<HistoryStackController> weak(this);
    auto content = ui::DeferredMenuElement::uncached([weak](ui::DeferredMenuElement::Completion completion) {
        auto* self = weak.get();
        if (!self) return completion({});
        std::map<Column::Kind, bool> visible;
        for (const Column& column : self->settings.columns()) visible[column.kind] = !column.isHidden;
        std::vector<std::shared_ptr<ui::MenuElement>> toggles;
        for (const Column& column : Settings::defaultHTTPColumns()) {
            const Column::Kind kind = column.kind;
            auto action = ui::Action::make(std::string(tarn::title(kind)), std::nullopt, [weak, kind](ui::Action&) {
                if (auto* screen = weak.get()) screen->toggleColumn(kind);
            });
            action->state = visible[kind] ? ui::MenuElementState::on : ui::MenuElementState::off;
            toggles.push_back(action);
        }
        ui::MenuOptions inlineOptions;
        inlineOptions.displayInline = true;
        completion({ui::Menu::make("", std::move(toggles), inlineOptions),
                    ui::Action::make("Select All", std::nullopt, [weak](ui::Action&) {
                        if (auto* screen = weak.get()) screen->selectAllColumns();
                    }),
                    ui::Action::make("Reset All Columns", std::nullopt, [weak](ui::Action&) {
                        if (auto* screen = weak.get()) screen->resetAllColumns();
                    })});
    });
    return ui::Menu::make("", {content});
}

std::shared_ptr<ui::Menu> HistoryStackController::flagMenu() {
    ui::Weak<HistoryStackController> weak(this);
    auto flags = ui::DeferredMenuElement::uncached([weak](ui::DeferredMenuElement::Completion completion) {
        auto* self = weak.get();
        if (!self) return completion({});
        const auto selected = self->tableController->selectedRow();
        if (!selected) return completion({});
        self->entryStore->run([uuid = selected->uuid](EntryStore& store) { return store.entry(uuid); },
                              [weak, completion](std::optional<Entry> entry) {
                                  auto* screen = weak.get();
                                  if (!screen || !entry) return completion({});
                                  std::vector<std::shared_ptr<ui::MenuElement>> items;
                                  for (Flag flag : allFlags) items.push_back(screen->flagItem(flag, *entry, FlagTarget::selection));
                                  ui::MenuOptions options;
                                  options.displayInline = true;
                                  options.singleSelection = true;
                                  completion({ui::Menu::make("", std::move(items), options)});
                              });
    });
    ui::MenuOptions inlineOptions;
    inlineOptions.displayInline = true;
    auto clear = ui::Menu::make("", {ui::Action::make("Clear Flag", std::nullopt, [weak](ui::Action&) {
                                    if (auto* self = weak.get()) self->clearFlag();
                                })},
                                inlineOptions);
    return ui::Menu::make("", {flags, clear});
}

void HistoryStackController::updateFilterItem() {
    if (!filterItem) return;
    filterItem->image = ui::Image::systemName(settings.filter().isEmpty() ? "line.3.horizontal.decrease"
                                                                          : "line.3.horizontal.decrease.circle.fill");
    filterItem->accessibilityValue = filterValue(settings.filter());
}

std::vector<Column> HistoryStackController::visibleColumns() const { return visibleOf(settings.columns()); }

// Stored items this version cannot read (a column of a later version) are written back as they were.
void HistoryStackController::storeColumns(const std::vector<Column>& columns) {
    foundation::Array items = Settings::encode(columns);
    const auto stored = settings.preferences().object("columns");
    if (const auto* previous = stored ? stored->get<foundation::Array>() : nullptr) {
        for (const foundation::Value& item : *previous) {
            const auto* data = item.get<foundation::Data>();
            if (!data || !plist::decodeItem<Column>(*data)) items.push_back(item);
        }
    }
    settings.preferences().setObject("columns", foundation::Value(std::move(items)));
}

void HistoryStackController::presentPageSheet(std::shared_ptr<ui::ViewController> controller, std::function<void()> completion) {
    auto navigation = std::make_shared<ui::NavigationController>(std::move(controller));
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
    presentReplacing(*this, navigation, true, std::move(completion));
}

void HistoryStackController::presentFilter(bool focusingSearch) {
    auto editor = std::make_shared<FilterController>(settings.filter(), std::make_shared<StoreHostProvider<EntryStore>>(entryStore),
                                                     Tool::history, settings);
    ui::Weak<HistoryStackController> weak(this);
    editor->updating = [weak](const Filter& filter) {
        if (auto* self = weak.get()) self->applyFilter(filter);
    };
    auto navigation = std::make_shared<ui::NavigationController>(editor);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::popover;
    navigation->presentationController()->delegate = this;
    if (auto* popover = navigation->popoverPresentationController()) {
        popover->barButtonItem = filterItem.get();
        popover->permittedArrowDirections = ui::PopoverArrowDirection::up;
    }
    ui::Weak<FilterController> weakEditor(editor.get());
    presentReplacing(*this, navigation, true, [focusingSearch, weakEditor] {
        if (!focusingSearch) return;
        ui::MainQueue::shared().asyncAfter(0.3, [weakEditor] {
            if (auto* shown = weakEditor.get()) shown->searchController->activate();
        });
    });
}

void HistoryStackController::applyFilter(const Filter& filter) {
    settings.setFilter(filter);
    updateFilterItem();
    entryStore->run([filter](EntryStore& store) { store.setFilter(filter); }, [] {});
    reloadData(true);
    announceFilterCount(*entryStore);
}

void HistoryStackController::showEntry(int row) {
    // The row as the table shows it now: the read finds the same exchange by its UUID, wherever new rows have
    // moved it. The pane shows the exchange as the store holds it when the read comes back (its response and
    // notes as they are by then); an exchange deleted before the read leaves the pane as it is. Reads come back
    // in the order they were asked for, so the last row selected has the last word.
    const auto item = tableController->dataSource().itemIdentifierFor({0, row});
    if (!item) return;
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([uuid = item->uuid](EntryStore& store) { return store.entry(uuid); },
                    [weak](std::optional<Entry> entry) {
                        auto* self = weak.get();
                        if (!self || !entry) return;
                        self->transactionController->setTransaction(entry->transaction);
                    });
}

void HistoryStackController::sort(const Sorting& sorting) {
    const auto visible = visibleColumns();
    if (std::none_of(visible.begin(), visible.end(), [&](const Column& c) { return c.kind == sorting.kind; })) return;
    using Order = Column::SortOrder::Order;
    std::vector<Column::SortOrder> orders{{sorting.kind, sorting.order == Sorting::Order::ascending ? Order::ascending : Order::descending}};
    for (const auto& stored : settings.sortOrders()) {
        if (orders.size() == 3) break;
        if (stored.kind != sorting.kind) orders.push_back(stored);
    }
    settings.setSortOrders(orders);
    entryStore->run([orders](EntryStore& store) { store.setSortOrders(orders); }, [] {});
    reloadData(false);
}

void HistoryStackController::storeColumnWidth(Column::Kind kind, double width) {
    auto columns = settings.columns();
    auto found = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
    if (found == columns.end()) return;
    found->width = width;
    storeColumns(columns);
}

void HistoryStackController::toggleColumn(Column::Kind kind) {
    auto columns = settings.columns();
    auto found = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
    if (found != columns.end()) {
        found->isHidden = !found->isHidden;
        storeColumns(columns);
    }
    reloadData(false);
}

void HistoryStackController::selectAllColumns() {
    std::map<Column::Kind, double> widths;
    for (const Column& column : settings.columns()) widths[column.kind] = column.width;
    std::vector<Column> columns;
    for (const Column& column : Settings::defaultHTTPColumns()) {
        const auto width = widths.find(column.kind);
        columns.push_back({column.kind, width != widths.end() ? width->second : column.width, false});
    }
    storeColumns(columns);
    reloadData(false);
}

void HistoryStackController::resetAllColumns() {
    storeColumns(Settings::defaultHTTPColumns());
    reloadTable();
}

void HistoryStackController::toggleMessages() {
    const bool collapsed = !settings.messagesIsCollapsed();
    settings.setMessagesIsCollapsed(collapsed);
    items[1].view->isHidden = collapsed;
    view().layoutIfNeeded();
}

void HistoryStackController::confirmClearHistory() {
    ui::Weak<HistoryStackController> weak(this);
    showConfirmation(*this, "Clear history", "All messages in history will be deleted. This action cannot be undone.",
                     "Clear", ui::AlertAction::Style::destructive, ui::AlertController::Style::alert, std::nullopt,
                     [weak](ui::AlertAction&) {
                         if (auto* self = weak.get()) self->clearHistory();
                     });
}

void HistoryStackController::clearHistory() {
    ui::Weak<HistoryStackController> weak(this);
    entryStore->run([](EntryStore& store) { store.clear(); }, [weak] {
        auto* self = weak.get();
        if (!self) return;
        if (self->document->project) self->document->project->history.entries.clear();
        self->document->updateChangeCount();
        // Queued now, behind the imports of entries taken in before the clear and ahead of those after it, so
        // a body that arrived after the clear began stays.
        self->document->performAsynchronousFileAccess([document = self->document] { document->removeAllCacheFiles(); });
        self->clearViewers();
        self->reloadData(true);
    });
}

void HistoryStackController::clearViewers() {
    transactionController->requestController->clear();
    transactionController->responseController->clear();
}

void HistoryStackController::showSettings() { presentPageSheet(std::make_shared<SettingsController>(tunnelManager, settings)); }

void HistoryStackController::showMatchRules() { presentPageSheet(std::make_shared<RewritesController>(document, settings)); }

void HistoryStackController::showCookieJar() {
    presentPageSheet(std::make_shared<CookieJarController>(document, cookieJar, settings));
}

void HistoryStackController::closeDocument() {
    if (presentedViewController()) dismiss(true);
    if (closing) closing();
}

void HistoryStackController::applyProxyStatus(const TunnelManager::Status& status) {
    proxyItem->status = switchStatus(status);
    proxyItem->applyStatus(proxyItem->status, proxyItem->subtitle);
}

void HistoryStackController::switchProxy(bool isOn) {
    if (!tunnelManager->status().installed) {
        proxyItem->toggle->setOn(false, true);
        presentPageSheet(std::make_shared<InstallProxyController>(tunnelManager, settings));
        return;
    }
    if (!isOn) {
        tunnelManager->stopTunnel();
        return;
    }
    ui::Weak<HistoryStackController> weak(this);
    tunnelManager->start([weak](const TunnelManager::Result& result) {
        auto* self = weak.get();
        const auto* failure = std::get_if<std::string>(&result);
        if (!self || !failure) return;
        // No status change follows a start that failed before the tunnel moved: show the state it is in.
        self->applyProxyStatus(self->tunnelManager->status());
        showAlert(*self, "Error", *failure);
    });
}

void HistoryStackController::showConsole() {
    auto console = std::make_shared<ConsoleController>(logStore, settings);
    ui::Weak<HistoryStackController> weak(this);
    console->selecting = [weak](const LogItem& item) {
        if (!weak) return;
        weak->entryStore->run(
            [date = item.date](EntryStore& store) -> std::optional<std::size_t> {
                const auto nearest = store.nearestEntry(date);
                return nearest ? store.index(nearest->uuid) : std::nullopt;
            },
            [weak](std::optional<std::size_t> row) {
                auto* self = weak.get();
                if (!self || !row || static_cast<int>(*row) >= self->tableController->tableView().numberOfRowsInSection(0)) return;
                self->tableController->tableView().scrollToRow({0, static_cast<int>(*row)}, ui::TableViewScrollPosition::middle, true);
            });
    };
    console->deleting = [weak] {
        if (!weak) return;
        weak->logStore->run([](LogStore& store) { store.clear(); }, [store = weak->logStore] {
            ui::NotificationCenter::defaultCenter().post(std::string(updatedLog), store);
        });
    };
    presentPageSheet(console);
}

}  // namespace tarn
