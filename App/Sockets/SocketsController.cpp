#include "App/Sockets/SocketsController.h"

#include "App/Views/Alerts.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Sockets/ChannelEntryCells.h"
#include "App/History/HistoryFunctions.h"
#include "App/Viewer/EditorView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Window.h"

namespace tarn {

SocketsController::SocketsController(std::shared_ptr<Document> documentValue, std::shared_ptr<TunnelManager> manager,
                                     ChannelEntryStoreActor store, LogStoreActor log, Settings& settingsValue)
    : ui::TableViewController(ui::TableViewStyle::plain),
      settings(settingsValue),
      document(std::move(documentValue)),
      tunnelManager(std::move(manager)),
      entryStore(std::move(store)),
      logStore(std::move(log)),
      proxyItem(std::make_shared<SwitchItem>()) {
    auto& center = ui::NotificationCenter::defaultCenter();
    center.addObserver(this, std::string(updatedAppearance), [this](const ui::Notification& n) { updatedAppearanceWith(n); });
    center.addObserver(this, std::string(updatedProxyStatus), [this](const ui::Notification& n) { updatedProxyStatusWith(n); });
    center.addObserver(this, std::string(updatedLog), [this](const ui::Notification& n) { updatedLogWith(n); });
    defineAction("showSettings:", [this](ui::Sender) { showSettings(); });
    defineAction("close:", [this](ui::Sender) { close(); });
    tableView().allowsMultipleSelectionDuringEditing = true;
    dataSource();
    historyStyle = settings.appearanceHistoryStyle();
}

SocketsController::~SocketsController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("SocketsController");
}

auto SocketsController::dataSource() -> DataSource& {
    if (!dataSource_) {
        ui::Weak<SocketsController> weak(this);
        // The data source belongs to this list, so the list outlives every call of its cell provider.
        dataSource_ = std::make_shared<DataSource>(
            tableView(), [weak](ui::TableView& table, const ui::IndexPath& indexPath, const Row& row) -> std::shared_ptr<ui::TableViewCell> {
                SocketsController& self = *weak.get();
                if (self.historyStyle == HistoryStyle::terminal) {
                    auto cell = table.dequeueReusableCell<TerminalChannelEntryCell>(self.terminalCell, indexPath);
                    cell->configure(*row, self.terminalFont());
                    return cell;
                }
                auto cell = table.dequeueReusableCell<CompactChannelEntryCell>(self.compactCell, indexPath);
                cell->configure(*row);
                return cell;
            });
        dataSource_->defaultRowAnimation = ui::TableViewRowAnimation::fade;
    }
    return *dataSource_;
}

ui::Font SocketsController::terminalFont() const {
    const ui::Font font = settings.appearanceSystemFont()
                              ? ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)
                              : ui::Font::named(std::string(EditorView::fontFamily(settings.appearanceFont())), 14);
    return ui::FontMetrics(ui::TextStyle::body).scaledFont(font);
}

void SocketsController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    ui::Weak<SocketsController> weak(this);
    proxyItem->switching = [weak](bool isOn) {
        if (weak) weak->switchProxy(isOn);
    };
    proxyItem->tapping = [weak] {
        if (weak) weak->showConsole();
    };
    tableView().accessibilityLabel = "Sockets";
    tableView().registerClass<TerminalChannelEntryCell>(terminalCell);
    tableView().registerClass<CompactChannelEntryCell>(compactCell);
    updateBarItems(false, false);
}

void SocketsController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    refreshProxyStatus(tunnelManager);
    ui::mainActorTask([self = strongSelf()] { self->reloadRows(false); });
}

void SocketsController::reloadRows(bool animated, std::function<void()> completion) {
    entryStore->run([](ChannelEntryStore& store) { return store.sortedRows(); },
                    [self = strongSelf(), animated, completion = std::move(completion)](std::vector<Row> rows) mutable {
                        DataSource::Snapshot snapshot;
                        snapshot.appendSections({0});
                        snapshot.appendItems(rows);
                        self->dataSource().apply(std::move(snapshot), animated);
                        self->updateBackgroundView(std::move(completion));
                    });
}

void SocketsController::updateBackgroundView(std::function<void()> completion) {
    updateEmptyState(entryStore, tableView(), [self = strongSelf(), completion = std::move(completion)] {
        if (completion) completion();
    });
}

void SocketsController::reconfigure(const std::vector<WebSocket::ChannelEntry>& rows, std::function<void()> completion) {
    auto snapshot = dataSource().snapshot();
    std::vector<Row> changed;
    for (const Row& item : snapshot.itemIdentifiers())
        if (std::find(rows.begin(), rows.end(), *item) != rows.end()) changed.push_back(item);
    snapshot.reconfigureItems(changed);
    dataSource().apply(std::move(snapshot), false);
    if (messageState) {
        const auto given = std::find(rows.begin(), rows.end(), *messageState);
        if (given != rows.end()) showEntry(*given);
    }
    if (completion) completion();
}

void SocketsController::scrollToTop() {
    ui::TableView& table = tableView();
    const auto visible = table.indexPathsForVisibleRows();
    if (visible.empty()) return;
    if (visible.front().row == 0 && lastOffset) {
        table.setContentOffset({0, *lastOffset}, true);
        lastOffset.reset();
        return;
    }
    lastOffset = table.contentOffset().y;
    table.scrollToRow({0, 0}, ui::TableViewScrollPosition::top, true);
}

void SocketsController::close() {
    if (presentedViewController()) dismiss(true);
    if (closing) closing();
}

void SocketsController::withCurrentEntry(const ui::IndexPath& indexPath,
                                         std::function<void(SocketsController&, const WebSocket::ChannelEntry&)> then,
                                         std::function<void(SocketsController&)> after) {
    const auto shown = dataSource().itemIdentifierFor(indexPath);
    if (!shown) return;
    entryStore->run(
        [uuid = shown->uuid()](ChannelEntryStore& store) { return WebSocket::channelEntry(store.channels(), uuid); },
        [self = strongSelf(), then = std::move(then), after = std::move(after)](std::optional<WebSocket::ChannelEntry> current) {
            if (after) after(*self);
            if (current) then(*self, *current);
        });
}

std::optional<ui::IndexPath> SocketsController::willSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (table.isEditing()) return indexPath;
    if (table.indexPathForSelectedRow() == indexPath) {
        // A tap on the open message closes its sheet.
        if (presentedViewController()) dismiss(true);
        return std::nullopt;
    }
    return indexPath;
}

void SocketsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section != 0) return;
    if (table.isEditing()) return updateEditingItems(static_cast<int>(table.indexPathsForSelectedRows().size()));
    steppingTo_.reset();
    withCurrentEntry(indexPath, [](SocketsController& self, const WebSocket::ChannelEntry& current) { self.showEntry(current); });
}

void SocketsController::didDeselectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0 && table.isEditing())
        updateEditingItems(static_cast<int>(table.indexPathsForSelectedRows().size()));
}

std::shared_ptr<ChannelEntryController> SocketsController::presentedDetail() const {
    auto* navigation = dynamic_cast<ui::NavigationController*>(presentedViewController());
    if (!navigation || navigation->viewControllers().empty()) return nullptr;
    return std::dynamic_pointer_cast<ChannelEntryController>(navigation->viewControllers().front());
}

void SocketsController::showEntry(const WebSocket::ChannelEntry& row) {
    ui::Weak<SocketsController> weak(this);
    auto detail = presentedDetail();
    std::shared_ptr<ui::NavigationController> navigation;
    if (!detail) {
        detail = std::make_shared<ChannelEntryController>(document, messageMode, settings);
        navigation = std::make_shared<ui::NavigationController>(detail);
        configureSheetPresentation(*navigation);
        detail->sharing = [weak](const std::string& uri, const foundation::Data& data) {
            if (weak) weak->share(uri, data);
        };
        detail->dismissing = [weak] {
            SocketsController* self = weak.get();
            if (!self) return;
            self->messageState.reset();
            self->steppingTo_.reset();
            animateWithDefaultDuration([self] { self->setBottomInset(0); });
            self->tableView().selectRow(std::nullopt, true, ui::TableViewScrollPosition::none);
        };
    }
    messageState = row;
    detail->setEntry(row);
    detail->filtering = [weak, host = row.target.host] {
        if (weak) weak->filterByHost(host);
    };
    detail->changingMode = [weak, row](Message::Mode mode) {
        if (!weak) return;
        weak->messageMode = mode;
        weak->showEntry(row);
    };
    detail->navigatingBack = [weak, row] {
        if (weak) weak->showPreviousEntry(row);
    };
    detail->navigatingNext = [weak, row] {
        if (weak) weak->showNextEntry(row);
    };
    if (!navigation) return;
    detail->view().layoutIfNeeded();
    presentReplacing(*this, navigation, true, [weak, shown = ui::Weak<ChannelEntryController>(detail)] {
        if (weak && shown) weak->adjustBottomInset(*shown.get());
    });
    ui::MainQueue::shared().asyncAfter(1.0, [weak] {
        if (!weak) return;
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene())
            requestReviewIfNeeded(weak->settings, *scene);
    });
}

// Previous and next are the rows above and below the shown message as the list shows them.
void SocketsController::showPreviousEntry(const WebSocket::ChannelEntry& shown) { stepEntry(shown, -1); }

void SocketsController::showNextEntry(const WebSocket::ChannelEntry& shown) { stepEntry(shown, 1); }

void SocketsController::stepEntry(const WebSocket::ChannelEntry& shown, int offset) {
    const auto indexPath = dataSource().indexPathFor(steppingTo_.value_or(Row{std::make_shared<const WebSocket::ChannelEntry>(shown)}));
    if (!indexPath || indexPath->row + offset < 0) return;
    const ui::IndexPath target{0, indexPath->row + offset};
    const auto row = dataSource().itemIdentifierFor(target);
    if (!row) return;
    steppingTo_ = *row;
    withCurrentEntry(target, [target](SocketsController& self, const WebSocket::ChannelEntry& current) {
        self.showEntry(current);
        self.tableView().selectRow(target, false, ui::TableViewScrollPosition::none);
        self.tableView().scrollRectToVisible(self.tableView().rectForRow(target), false);
    }, [row = *row](SocketsController& self) {
        if (self.steppingTo_ == row) self.steppingTo_.reset();
    });
}

void SocketsController::adjustBottomInset(ui::ViewController& presented) {
    const ui::CGFloat height = presented.view().frame.size.height - tableView().safeAreaInsets().bottom;
    animateWithDefaultDuration([this, height] { setBottomInset(height); });
    if (const auto selected = tableView().indexPathForSelectedRow())
        tableView().scrollRectToVisible(tableView().rectForRow(*selected), true);
}

void SocketsController::setBottomInset(ui::CGFloat bottom) {
    ui::EdgeInsets inset = tableView().contentInset;
    inset.bottom = bottom;
    tableView().contentInset = inset;
    tableView().verticalScrollIndicatorInsets.bottom = bottom;
}

void SocketsController::updatedAppearanceWith(const ui::Notification&) {
    historyStyle = settings.appearanceHistoryStyle();
    ui::mainActorTask([weak = ui::Weak<SocketsController>(this)] {
        if (weak) weak->reconfigureAllRows();
    });
}

void SocketsController::updatedProxyStatusWith(const ui::Notification& notification) {
    if (const auto status = notification.objectAs<TunnelManager::Status>()) applyStatus(*proxyItem, *status);
}

void SocketsController::updatedLogWith(const ui::Notification&) { updateLogSubtitle(proxyItem, logStore); }

}  // namespace tarn
