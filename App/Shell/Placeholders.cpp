#include "App/Shell/Placeholders.h"

#include "Platform/UI/Containers.h"

namespace tarn {

namespace {
constexpr const char* cellIdentifier = "cell";

std::string entryLine(const Entry& entry) {
    std::string line = "#" + std::to_string(entry.number) + " " + entry.transaction.request.method + " " +
                       entry.transaction.target.host + entry.transaction.request.uri;
    if (entry.transaction.response) line += " " + std::to_string(entry.transaction.response->status);
    return line;
}
}  // namespace

PlaceholderListController::PlaceholderListController(std::string title, std::string className)
    : ui::TableViewController(ui::TableViewStyle::plain), className_(std::move(className)) {
    setTitle(std::move(title));
    defineAction("close", [this](ui::Sender) {
        if (closing) closing();
    });
}

PlaceholderListController::~PlaceholderListController() { ui::printDeinit(className_); }

void PlaceholderListController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    tableView().registerClass<ui::TableViewCell>(cellIdentifier);
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close"));
}

void PlaceholderListController::setRows(std::vector<std::string> rows) {
    rows_ = std::move(rows);
    if (isViewLoaded()) tableView().reloadData();
}

void PlaceholderListController::scrollToTop() {
    ui::TableView& table = tableView();
    if (rows_.empty()) return;
    const auto visible = table.indexPathsForVisibleRows();
    const bool atTop = !visible.empty() && visible.front() == ui::IndexPath{0, 0};
    if (atTop && savedOffset_) {
        table.setContentOffset(*savedOffset_, true);
        savedOffset_.reset();
        return;
    }
    savedOffset_ = table.contentOffset();
    table.scrollToRow({0, 0}, ui::TableViewScrollPosition::top, true);
}

std::shared_ptr<ui::TableViewCell> PlaceholderListController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(cellIdentifier, indexPath);
    cell->textLabel()->setText(rows_.at(static_cast<std::size_t>(indexPath.row)));
    return cell;
}

PlaceholderHistoryController::PlaceholderHistoryController(std::shared_ptr<Document>, std::shared_ptr<TunnelManager>,
                                                           EntryStoreActor entryStore, CookieJarActor, LogStoreActor,
                                                           std::string className)
    : PlaceholderListController("History", std::move(className)), entryStore_(std::move(entryStore)) {}

void PlaceholderHistoryController::viewDidLoad() {
    PlaceholderListController::viewDidLoad();
    reloadData(false);
}

void PlaceholderHistoryController::reloadData(bool) {
    entryStore_->run([](EntryStore& store) { return store.sortedEntries(); },
                     [weak = ui::Weak<PlaceholderHistoryController>(this)](std::vector<Entry> entries) {
                         PlaceholderHistoryController* self = weak.get();
                         if (!self) return;
                         std::vector<std::string> rows;
                         for (const Entry& entry : entries) rows.push_back(entryLine(entry));
                         self->setRows(std::move(rows));
                     });
}

void PlaceholderHistoryController::reconfigure(const std::vector<Entry>&) { reloadData(false); }

PlaceholderSocketsController::PlaceholderSocketsController(std::shared_ptr<Document>, std::shared_ptr<TunnelManager>,
                                                           ChannelEntryStoreActor entryStore, LogStoreActor,
                                                           std::string className)
    : PlaceholderListController("Sockets", std::move(className)), entryStore_(std::move(entryStore)) {}

void PlaceholderSocketsController::viewDidLoad() {
    PlaceholderListController::viewDidLoad();
    reloadRows(false);
}

void PlaceholderSocketsController::reloadRows(bool) {
    entryStore_->run([](ChannelEntryStore& store) { return store.sortedEntries(); },
                     [weak = ui::Weak<PlaceholderSocketsController>(this)](std::vector<WebSocket::ChannelEntry> entries) {
                         PlaceholderSocketsController* self = weak.get();
                         if (!self) return;
                         std::vector<std::string> rows;
                         for (const auto& entry : entries) rows.push_back(entry.target.host + entry.uri);
                         self->setRows(std::move(rows));
                     });
}

PlaceholderReceiverController::PlaceholderReceiverController(Receiver receiver)
    : PlaceholderListController("Send to Mac", "PlaceholderReceiverController") {
    setRows({receiver.name});
}

PlaceholderPairingController::PlaceholderPairingController()
    : PlaceholderListController("Pair with Mac", "PlaceholderPairingController") {}

}  // namespace tarn
