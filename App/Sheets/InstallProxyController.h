#pragma once
// The guide from nothing to a working proxy: install the VPN configuration, activate it, then install and
// trust the proxy's certificate authority, which the guide proves with a request through the running proxy.
// Each step's row shows whether it is done; when the app becomes active again (the person may have trusted the
// authority meanwhile) the guide reads the configurations again, and a connected tunnel is checked anew.
// Presented in a navigation controller by whoever owns the tunnel manager; when the guide itself is dismissed it
// stops a connected tunnel.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Capture/TunnelManager.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class InstallProxyController : public ui::TableViewController {
public:
    enum class State { loadingVpns, noVpnExtension, vpnDisconnected, noConfigurationProfile, checkingTrustedCa, ready };

    explicit InstallProxyController(std::shared_ptr<TunnelManager> tunnelManager, Settings& settings = Settings::shared());
    ~InstallProxyController() override;
    std::string kind() const override { return "InstallProxyController"; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void traitCollectionDidChange(const ui::TraitCollection& previous) override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;
    void didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) override;

    Settings& settings;
    const std::shared_ptr<TunnelManager> tunnelManager;
    State state() const { return state_; }

    // The state for a tunnel status: a connected tunnel starts the check unless one is running.
    void updateState(const TunnelManager::Status& status);
    // Removes the saved configurations, then installs a new one.
    void installVPN();
    // The proxy's own page with its certificate authority, in the in-app browser.
    void openProfileDownload();

    // Whether this machine trusts the proxy's authority (NetworkAccessCheck.h): none when it does, else why not,
    // which the guide shows under the profile's step, posts for the open documents' consoles
    // ("untrustedCertificateAuthority", the reason as its object) and writes to standard error. May answer on any
    // thread; the guide takes the answer to the main queue.
    std::function<void(std::function<void(std::optional<std::string> failure, std::string stores)>)> checkingNetworkAccess;

private:
    void setState(State state);
    void startCheck();
    void showFailure(const TunnelManager::Result& result);

    State state_ = State::loadingVpns;
    // Why the last check found the authority untrusted.
    std::optional<std::string> trustFailure_;
    // Which stores trust the authority and which do not, from the last check that found it trusted.
    std::string trustedStores_;
    // Identifies the check the guide waits for; an answer to any other is stale.
    std::uint64_t checkNumber_ = 0;
    bool isLeaving_ = false;
};

}  // namespace tarn
