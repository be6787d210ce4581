#include "App/Shell/Placeholders.h"

#include <algorithm>

#include "App/Shell/ProjectEditors.h"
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

PlaceholderEditorController::PlaceholderEditorController(std::shared_ptr<Document>, CookieJarActor, Editor editor)
    : editor_(std::move(editor)) {
    setTitle(editor_.title);
}

PlaceholderEditorController::~PlaceholderEditorController() { ui::printDeinit("PlaceholderEditorController"); }

void PlaceholderEditorController::loadView() {
    ui::ViewController::loadView();
    auto text = std::make_shared<ui::Label>();
    const auto& data = editor_.shownMessage().data;
    text->setText(std::string(data.begin(), data.end()));
    text->numberOfLines = 0;
    view().addSubview(text);
}

PlaceholderEditorsController::PlaceholderEditorsController(std::shared_ptr<Document> document,
                                                           std::shared_ptr<TunnelManager>, CookieJarActor cookieJar)
    : PlaceholderListController("Editors", "PlaceholderEditorsController"),
      document_(std::move(document)),
      cookieJar_(std::move(cookieJar)) {}

void PlaceholderEditorsController::viewDidLoad() {
    PlaceholderListController::viewDidLoad();
    reloadEditors();
}

void PlaceholderEditorsController::reloadEditors() {
    editors_ = document_->project ? readableEditors(*document_->project) : std::vector<Editor>{};
    std::vector<std::string> rows;
    for (const Editor& editor : editors_) rows.push_back(editor.title);
    setRows(std::move(rows));
}

void PlaceholderEditorsController::open(const Editor& editor, bool animated) {
    auto screen = std::make_shared<PlaceholderEditorController>(document_, cookieJar_, editor);
    screen->updating = [weak = ui::Weak<PlaceholderEditorsController>(this)](const Editor&) {
        if (auto* self = weak.get(); self && self->updating) self->updating();
    };
    if (ui::NavigationController* navigation = navigationController()) navigation->pushViewController(screen, animated);
}

void PlaceholderEditorsController::openLatestEditor() {
    if (ui::NavigationController* navigation = navigationController()) navigation->popToRootViewController(false);
    reloadEditors();
    auto latest = std::max_element(editors_.begin(), editors_.end(),
                                   [](const Editor& a, const Editor& b) { return a.id < b.id; });
    open(latest != editors_.end() ? *latest : Editor{}, true);
}

void PlaceholderEditorsController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < static_cast<int>(editors_.size())) open(editors_[static_cast<std::size_t>(indexPath.row)], true);
}

PlaceholderSettingsController::PlaceholderSettingsController(std::shared_ptr<TunnelManager> tunnelManager)
    : PlaceholderListController("Settings", "PlaceholderSettingsController"), tunnelManager_(std::move(tunnelManager)) {}

PlaceholderReceiverController::PlaceholderReceiverController(Receiver receiver)
    : PlaceholderListController("Send to Mac", "PlaceholderReceiverController") {
    setRows({receiver.name});
}

PlaceholderPairingController::PlaceholderPairingController()
    : PlaceholderListController("Pair with Mac", "PlaceholderPairingController") {}

PlaceholderTargetController::PlaceholderTargetController(Settings&, std::string host, std::int64_t port, bool isSSL)
    : hostField_(std::make_shared<ui::TextField>()), port_(port), isSSL_(isSSL) {
    setTitle("Target");
    hostField_->setText(std::move(host));
    hostField_->placeholder = "Host";
    defineAction("done:", [this](ui::Sender) {
        const std::string typed = hostField_->text().value_or("");
        if (typed.empty()) return;
        if (updating) updating(HTTP::Target{typed, port_, isSSL_});
        dismiss(true);
    });
}

PlaceholderTargetController::~PlaceholderTargetController() { ui::printDeinit("PlaceholderTargetController"); }

void PlaceholderTargetController::loadView() {
    ui::ViewController::loadView();
    view().addSubview(hostField_);
}

void PlaceholderTargetController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::done, this, "done:"));
}

}  // namespace tarn
