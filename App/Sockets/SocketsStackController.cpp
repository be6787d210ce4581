#include "App/Sockets/SocketsStackController.h"

#include "Platform/Intl/Intl.h"

namespace tarn {

namespace {

std::vector<Column> shownColumns(const Settings& settings) {
    std::vector<Column> shown;
    for (const Column& column : settings.websocketColumns())
        if (!column.isHidden) shown.push_back(column);
    return shown;
}

Sorting initialSorting(const Settings& settings) {
    const auto orders = settings.websocketSortOrders();
    if (orders.empty()) return {Column::Kind::id, Sorting::Order::descending};
    const bool ascending = orders.front().order == Column::SortOrder::Order::ascending;
    return {orders.front().kind, ascending ? Sorting::Order::ascending : Sorting::Order::descending};
}

}  // namespace

SocketsStackController::SocketsStackController(std::shared_ptr<Document> documentValue,
                                               std::shared_ptr<TunnelManager> manager, ChannelEntryStoreActor store,
                                               LogStoreActor log, Settings& settingsValue)
    : SocketsStackController(std::make_shared<Table>(shownColumns(settingsValue), std::vector<ChannelEntryRow>{},
                                                     initialSorting(settingsValue), 10, 40),
                             std::make_shared<MessageModeController>(documentValue, Message::Mode::text, settingsValue),
                             documentValue, std::move(manager), std::move(store), std::move(log), settingsValue) {}

SocketsStackController::SocketsStackController(std::shared_ptr<Table> table, std::shared_ptr<MessageModeController> viewer,
                                               std::shared_ptr<Document> documentValue,
                                               std::shared_ptr<TunnelManager> manager, ChannelEntryStoreActor store,
                                               LogStoreActor log, Settings& settingsValue)
    : StackController({{table->viewShared(), StackItem::Size::none()},
                       {viewer->viewShared(), settingsValue.websocketMessagesIsCollapsed()
                                                  ? StackItem::Size::constant(0)
                                                  : StackItem::Size::fraction(settingsValue.messagesSplitFraction())}},
                      ui::LayoutAxis::vertical, false),
      settings(settingsValue),
      document(std::move(documentValue)),
      tunnelManager(std::move(manager)),
      entryStore(std::move(store)),
      logStore(std::move(log)),
      proxyItem(std::make_shared<SwitchItem>()),
      tableController(std::move(table)),
      messageController(std::move(viewer)) {
    messageController->setAccessibilityName("Message");
    tableController->tableView().accessibilityLabel = "Sockets";
    addChild(tableController);
    tableController->didMoveToParent(this);
    addChild(messageController);
    messageController->didMoveToParent(this);
    defineCommands();
}

SocketsStackController::~SocketsStackController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("SocketsStackController");
}

std::vector<Column> SocketsStackController::visibleColumns() const { return shownColumns(settings); }

void SocketsStackController::viewDidLoad() {
    StackController::viewDidLoad();
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, std::string(updatedProxyStatus), [this](const ui::Notification& n) { updatedProxyStatusWith(n); });
    center.addObserver(this, std::string(updatedLog), [this](const ui::Notification& n) { updatedLogWith(n); });
    navigationItem().scrollEdgeAppearance = ui::NavigationBarAppearance{ui::NavigationBarAppearance::Background::standard};
    setupNavigationBar();

    ui::Weak<SocketsStackController> weak(this);
    proxyItem->switching = [weak](bool isOn) {
        if (weak) weak->switchProxy(isOn);
    };
    proxyItem->tapping = [weak] {
        if (weak) weak->showConsole();
    };
    tableController->selectingRow = [weak](int row) {
        if (weak) weak->showMessage(row);
    };
    tableController->deselectingAll = [weak] {
        if (weak) weak->messageController->clear();
    };
    tableController->sortingColumn = [weak](const Sorting& sorting) {
        if (weak) weak->sort(sorting);
    };
    tableController->resizingColumn = [weak](Column::Kind kind, double width) {
        if (weak) weak->resizeColumn(kind, width);
    };
    tableController->contextMenuConfiguration = [weak](const ui::IndexPath&, const ChannelEntryRow& row) {
        return std::optional(ui::ContextMenuConfiguration{
            row.uuid().uuidString(), [weak, row](std::vector<std::shared_ptr<ui::MenuElement>>) {
                return weak ? weak->contextMenu(*row) : nullptr;
            }});
    };
}

void SocketsStackController::viewWillAppear(bool animated) {
    StackController::viewWillAppear(animated);
    refreshProxyStatus(tunnelManager);
    // The rows the table holds may be older than the store (reloads while the screen was hidden can trail the
    // poll): the first row is chosen once the appearance's reload shows what the store holds now.
    ++appearanceReloads_;
    ui::mainActorTask([self = strongSelf()] {
        self->reloadEntries(false, [self] {
            --self->appearanceReloads_;
            if (self->isVisible()) self->tableController->selectFirstRowIfNeeded();
        });
    });
}

void SocketsStackController::viewDidAppear(bool animated) {
    StackController::viewDidAppear(animated);
    if (appearanceReloads_ == 0) tableController->selectFirstRowIfNeeded();
}

void SocketsStackController::reloadEntries(bool animated, std::function<void()> completion) {
    entryStore->run([](ChannelEntryStore& store) { return store.sortedRows(); },
                    [self = strongSelf(), columns = visibleColumns(), animated,
                     completion = std::move(completion)](std::vector<ChannelEntryRow> rows) mutable {
                        self->tableController->columns = std::move(columns);
                        self->tableController->rows = std::move(rows);
                        self->tableController->apply(animated);
                        self->updateBackgroundView(std::move(completion));
                    });
}

void SocketsStackController::reloadTable(std::function<void()> completion) {
    entryStore->run([](ChannelEntryStore& store) { return store.sortedRows(); },
                    [self = strongSelf(), columns = visibleColumns(),
                     completion = std::move(completion)](std::vector<ChannelEntryRow> rows) mutable {
                        self->tableController->columns = std::move(columns);
                        self->tableController->rows = std::move(rows);
                        self->tableController->reloadData();
                        self->updateBackgroundView(std::move(completion));
                    });
}

void SocketsStackController::updateBackgroundView(std::function<void()> completion) {
    updateEmptyState(entryStore, tableController->tableView(), [self = strongSelf(), completion = std::move(completion)] {
        if (completion) completion();
    });
}

void SocketsStackController::showMessage(int row) {
    // The row as the table shows it: the store may already hold rows the table has not taken yet.
    const auto shown = tableController->dataSource().itemIdentifierFor({0, row});
    if (!shown) return;
    currentChannelEntry(shown->uuid(), [self = strongSelf()](std::optional<WebSocket::ChannelEntry> current) {
        if (current) self->show(*current);
    });
}

void SocketsStackController::show(const WebSocket::ChannelEntry& row) {
    messageController->show(Message{row.entry.message.data}, settings.messageShowBinary(), false);
    messageController->optionsView->setTitle(intl::decimalText(row.entry.message.contentLength) + " bytes", {});
}

void SocketsStackController::reconfigure(const std::vector<WebSocket::ChannelEntry>& rows,
                                         std::function<void()> completion) {
    auto& source = tableController->dataSource();
    auto snapshot = source.snapshot();
    std::vector<ChannelEntryRow> changed;
    for (const auto& item : snapshot.itemIdentifiers())
        if (std::find(rows.begin(), rows.end(), *item) != rows.end()) changed.push_back(item);
    snapshot.reconfigureItems(changed);
    source.apply(std::move(snapshot), false);
    if (const auto selected = tableController->selectedRow()) {
        const auto given = std::find(rows.begin(), rows.end(), **selected);
        if (given != rows.end()) show(*given);
    }
    updateBackgroundView(std::move(completion));
}

void SocketsStackController::close() {
    if (presentedViewController()) dismiss(true);
    if (closing) closing();
}

void SocketsStackController::toggleMessages() {
    const bool collapsed = !settings.websocketMessagesIsCollapsed();
    settings.preferences().setBool("websocketMessagesIsCollapsed", collapsed);
    StackItem& pane = items.at(1);
    pane.view->isHidden = collapsed;
    // A pane built hidden has no height of its own yet: it takes the usual share of the screen.
    if (!collapsed && pane.size.kind == StackItem::Size::Kind::constant && pane.size.value == 0) {
        pane.size = StackItem::Size::fraction(settings.messagesSplitFraction());
        applySize(pane);
    }
}

void SocketsStackController::updatedProxyStatusWith(const ui::Notification& notification) {
    if (const auto status = notification.objectAs<TunnelManager::Status>()) applyStatus(*proxyItem, *status);
}

void SocketsStackController::updatedLogWith(const ui::Notification&) { updateLogSubtitle(proxyItem, logStore); }

}  // namespace tarn
