#pragma once
// Stand-ins for the screens the WebSocket history opens but other areas build, each with the initializer and
// callbacks the real screen will have, until that screen lands: the log console, the proxy install guide and
// the settings. Each shows its title and a close button; the console also lists the log items whose level is
// shown, and hands the one tapped to `selecting`.

#include <functional>
#include <memory>
#include <vector>

#include "App/Capture/Actor.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class PlaceholderConsoleController : public ui::TableViewController {
public:
    explicit PlaceholderConsoleController(std::shared_ptr<Actor<LogStore>> logStore);
    ~PlaceholderConsoleController() override;
    std::string kind() const override { return "PlaceholderConsoleController"; }

    const std::shared_ptr<Actor<LogStore>> logStore;
    std::vector<LogItem> items;
    std::function<void(const LogItem&)> selecting;
    std::function<void()> dismissing;
    std::function<void()> deleting;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(items.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
};

class PlaceholderInstallProxyController : public ui::ViewController {
public:
    explicit PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> tunnelManager);
    ~PlaceholderInstallProxyController() override;
    std::string kind() const override { return "PlaceholderInstallProxyController"; }
    void viewDidLoad() override;

    const std::shared_ptr<TunnelManager> tunnelManager;
};

class PlaceholderSettingsController : public ui::ViewController {
public:
    explicit PlaceholderSettingsController(std::shared_ptr<TunnelManager> tunnelManager);
    ~PlaceholderSettingsController() override;
    std::string kind() const override { return "PlaceholderSettingsController"; }
    void viewDidLoad() override;

    const std::shared_ptr<TunnelManager> tunnelManager;
};

}  // namespace tarn
