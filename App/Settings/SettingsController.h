#pragma once
// The root of the settings: one line per settings screen summing up what it holds, the host resolutions
// (edited here, in a key-value list editor), the install guide, the system's page for the app, the feedback
// mail and the licences. It reads the settings each time a row is configured and reloads whenever it comes
// back into view, on "updatedSettings" and when the app becomes active.

#include <memory>
#include <string>
#include <vector>

#include "App/Capture/TunnelManager.h"
#include "App/Settings/KeyValueController.h"
#include "App/Settings/SettingsScreen.h"
#include "Platform/MessageUI/MailComposeViewController.h"

namespace tarn {

class SettingsController : public SettingsTableController, public messageui::MailComposeViewControllerDelegate {
public:
    static constexpr std::string_view supportAddress = "support@quillmoor.com";

    explicit SettingsController(std::shared_ptr<TunnelManager> tunnelManager, Settings& settings = Settings::shared());
    ~SettingsController() override;
    std::string kind() const override { return "SettingsController"; }

    const std::shared_ptr<TunnelManager> tunnelManager;
    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int numberOfSectionsIn(ui::TableView&) override { return 6; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    bool shouldHighlightRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    void mailComposeControllerDidFinish(messageui::MailComposeViewController& controller, messageui::MailComposeResult result,
                                        const std::optional<std::string>& error) override;

    // "All Traffic", "No Types", "1 Type", "3 Types".
    std::string recordingSummary() const;
    // "Disabled", or the number of enabled host resolutions and " Enabled".
    std::string hostResolutionSummary() const;

    // Pushes the key-value list editor of the host resolutions.
    void editHostResolutions();
    // What the editor reports: the whole list, stored (each item keeping its enabled flag) and announced.
    void saveHostResolutions(const std::vector<KeyValueController::Item>& items);
    void composeFeedbackMail();
};

}  // namespace tarn
