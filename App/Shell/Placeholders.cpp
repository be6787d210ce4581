#include "App/Shell/Placeholders.h"

#include "Platform/UI/Containers.h"

namespace tarn {

namespace {
constexpr const char* cellIdentifier = "cell";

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

PlaceholderReceiverController::PlaceholderReceiverController(Receiver receiver)
    : PlaceholderListController("Send to Mac", "PlaceholderReceiverController") {
    setRows({receiver.name});
}

PlaceholderPairingController::PlaceholderPairingController()
    : PlaceholderListController("Pair with Mac", "PlaceholderPairingController") {}

}  // namespace tarn
