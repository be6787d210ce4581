#include "App/Editor/SettingsPlaceholderController.h"

#include "Platform/UI/Containers.h"

namespace tarn {

SettingsPlaceholderController::SettingsPlaceholderController(std::shared_ptr<TunnelManager> manager)
    : tunnelManager(std::move(manager)) {
    setTitle("Settings");
    defineAction("done:", [this](ui::Sender) { dismiss(true); });
}

SettingsPlaceholderController::~SettingsPlaceholderController() { ui::printDeinit("SettingsPlaceholderController"); }

void SettingsPlaceholderController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::done, this, "done:"));
}

}  // namespace tarn
