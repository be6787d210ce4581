#pragma once
// A stand-in for the install guide of the VPN configuration and the certificate profile, until it lands: one
// row installs the configuration (when there is none) and starts the tunnel through the tunnel manager it
// was given, and reports a failure in an "Error" alert.

#include <memory>
#include <string>

#include "App/Capture/TunnelManager.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class PlaceholderInstallProxyController : public ui::TableViewController {
public:
    explicit PlaceholderInstallProxyController(std::shared_ptr<TunnelManager> tunnelManager);
    ~PlaceholderInstallProxyController() override;
    std::string kind() const override { return "PlaceholderInstallProxyController"; }

    const std::shared_ptr<TunnelManager> tunnelManager;

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
};

using InstallProxyController = PlaceholderInstallProxyController;

}  // namespace tarn
