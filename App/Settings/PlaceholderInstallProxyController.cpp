#include "App/Settings/PlaceholderInstallProxyController.h"

#include "App/Shell/Alerts.h"

namespace tarn {

PlaceholderInstallProxyController::PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> manager)
    : ui::TableViewController(ui::TableViewStyle::insetGrouped), tunnelManager(std::move(manager)) {
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

PlaceholderInstallProxyController::~PlaceholderInstallProxyController() {
    ui::printDeinit("PlaceholderInstallProxyController");
}

void PlaceholderInstallProxyController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    setTitle("Install Proxy");
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "done:"));
    tableView().registerClass<ui::TableViewCell>("cell");
}

std::shared_ptr<ui::TableViewCell> PlaceholderInstallProxyController::cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("cell", indexPath);
    cell->textLabel()->setText("Install and Start Proxy");
    return cell;
}

void PlaceholderInstallProxyController::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    ui::Weak<PlaceholderInstallProxyController> weak(this);
    auto started = [weak](const TunnelManager::Result& result) {
        if (const auto* failure = std::get_if<std::string>(&result); failure && weak) showAlert(*weak.get(), "Error", *failure);
    };
    if (tunnelManager->status().installed) {
        tunnelManager->start(started);
        return;
    }
    tunnelManager->install([manager = tunnelManager, started](const TunnelManager::Result& result) {
        if (std::holds_alternative<std::string>(result)) started(result);
        else manager->start(started);
    });
}

}  // namespace tarn
