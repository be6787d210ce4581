#include "App/Sockets/PlaceholderControllers.h"

#include "Platform/UI/Containers.h"

namespace tarn {

namespace {

// The title, and a close button that dismisses the screen.
void setUpBar(ui::ViewController& screen, const std::string& title) {
    screen.setTitle(title);
    screen.defineAction("done:", [&screen](ui::Sender) { screen.dismiss(true); });
    screen.navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, &screen, "done:"));
}

}  // namespace

PlaceholderConsoleController::PlaceholderConsoleController(std::shared_ptr<Actor<LogStore>> store)
    : ui::TableViewController(ui::TableViewStyle::plain), logStore(std::move(store)) {
    defineAction("deleteAll:", [this](ui::Sender) {
        if (deleting) deleting();
        items.clear();
        tableView().reloadData();
    });
}

PlaceholderConsoleController::~PlaceholderConsoleController() { ui::printDeinit("PlaceholderConsoleController"); }

void PlaceholderConsoleController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setUpBar(*this, "Console");
    auto trash = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::trash, this, "deleteAll:");
    navigationItem().leftBarButtonItems = {trash};
    tableView().registerClass<ui::TableViewCell>("cell");
    logStore->run([](LogStore& store) { return store.filtered(); },
                  [weak = ui::Weak<PlaceholderConsoleController>(this)](std::vector<LogItem> filtered) {
                      if (!weak) return;
                      weak->items = std::move(filtered);
                      weak->tableView().reloadData();
                  });
}

void PlaceholderConsoleController::viewWillDisappear(bool animated) {
    ui::TableViewController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

std::shared_ptr<ui::TableViewCell> PlaceholderConsoleController::cellForRowAt(ui::TableView& table,
                                                                             const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("cell", indexPath);
    const LogItem& item = items.at(static_cast<std::size_t>(indexPath.row));
    cell->textLabel()->setText(std::string(text(item.event)) + (item.address ? " " + *item.address : ""));
    return cell;
}

void PlaceholderConsoleController::didSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) {
    if (selecting && indexPath.row < static_cast<int>(items.size())) selecting(items[static_cast<std::size_t>(indexPath.row)]);
}

PlaceholderInstallProxyController::PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> manager)
    : tunnelManager(std::move(manager)) {}

PlaceholderInstallProxyController::~PlaceholderInstallProxyController() {
    ui::printDeinit("PlaceholderInstallProxyController");
}

void PlaceholderInstallProxyController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setUpBar(*this, "Install Proxy");
}

PlaceholderSettingsController::PlaceholderSettingsController(std::shared_ptr<TunnelManager> manager)
    : tunnelManager(std::move(manager)) {}

PlaceholderSettingsController::~PlaceholderSettingsController() { ui::printDeinit("PlaceholderSettingsController"); }

void PlaceholderSettingsController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setUpBar(*this, "Settings");
}

}  // namespace tarn
