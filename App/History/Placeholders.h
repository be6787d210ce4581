#pragma once
// Stand-ins for screens the history opens whose own issues have not landed: each has the initializer (and the
// callbacks) the history relies on and shows only its title. Their owners' screens replace them.

#include <functional>
#include <memory>
#include <string>

#include "App/Capture/Actor.h"
#include "App/Capture/LogStore.h"
#include "App/Capture/TunnelManager.h"
#include "App/Model/LogItem.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

// The settings root for a tunnel manager.
class PlaceholderSettingsController : public ui::ViewController {
public:
    explicit PlaceholderSettingsController(std::shared_ptr<TunnelManager> tunnelManager);
    std::string kind() const override { return "PlaceholderSettingsController"; }
    const std::shared_ptr<TunnelManager> tunnelManager;
};

// The set-up guide of the VPN configuration and the certificate.
class PlaceholderInstallProxyController : public ui::ViewController {
public:
    explicit PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> tunnelManager);
    std::string kind() const override { return "PlaceholderInstallProxyController"; }
    const std::shared_ptr<TunnelManager> tunnelManager;
};

// The log console over a log store: `selecting` with the item the user chose, `deleting` for its trash,
// `dismissing` when it goes away.
class PlaceholderConsoleController : public ui::ViewController {
public:
    explicit PlaceholderConsoleController(std::shared_ptr<Actor<LogStore>> logStore);
    std::string kind() const override { return "PlaceholderConsoleController"; }
    const std::shared_ptr<Actor<LogStore>> logStore;
    std::function<void(const LogItem&)> selecting;
    std::function<void()> deleting;
    std::function<void()> dismissing;
    void viewWillDisappear(bool animated) override;
};

}  // namespace tarn
