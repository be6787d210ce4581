#pragma once
// "Notifications": which events the tunnel announces as notifications (Send to Mac status, proxy status
// changes, proxy errors, applied match-and-replace rules, the channel limit), one switch per setting, and a
// row that opens the system's notification settings of the app. The flags reach the tunnel in its options.

#include <string>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

class NotificationsController : public SettingsTableController {
public:
    explicit NotificationsController(Settings& settings = Settings::shared());
    ~NotificationsController() override;
    std::string kind() const override { return "NotificationsController"; }

    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string textFieldCell = "textField";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 5; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 2 ? 2 : 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
};

}  // namespace tarn
