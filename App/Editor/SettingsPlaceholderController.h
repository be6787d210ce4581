#pragma once
// Stands in for the settings screen, which is built elsewhere, until it lands: the editors list presents it
// with the initializer the settings screen will have. It shows its title and a Done button.

#include <memory>

#include "App/Capture/TunnelManager.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

class SettingsPlaceholderController : public ui::ViewController {
public:
    explicit SettingsPlaceholderController(std::shared_ptr<TunnelManager> tunnelManager);
    ~SettingsPlaceholderController() override;
    std::string kind() const override { return "SettingsPlaceholderController"; }
    void viewDidLoad() override;

    const std::shared_ptr<TunnelManager> tunnelManager;
};

}  // namespace tarn
