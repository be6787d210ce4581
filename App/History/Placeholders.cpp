#include "App/History/Placeholders.h"

namespace tarn {

PlaceholderSettingsController::PlaceholderSettingsController(std::shared_ptr<TunnelManager> manager)
    : tunnelManager(std::move(manager)) {
    setTitle("Settings");
}

PlaceholderInstallProxyController::PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> manager)
    : tunnelManager(std::move(manager)) {
    setTitle("Install Proxy");
}

PlaceholderConsoleController::PlaceholderConsoleController(std::shared_ptr<Actor<LogStore>> store) : logStore(std::move(store)) {
    setTitle("Console");
}

void PlaceholderConsoleController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

}  // namespace tarn
