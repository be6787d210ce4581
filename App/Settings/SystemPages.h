#pragma once
// The system's settings pages for the app, as this platform shows them: the app asks the system to open them by
// their addresses (ui::Application::openSettingsURLString, openNotificationSettingsURLString), and here the
// settings screens show them in their own navigation stack.
//
// "Document Storage": where the app keeps its documents, and a row that opens that folder in the desktop's file
// manager (xdg-open, when the session has a display; the settings open it at once as they show the page): the
// folder goes to it as one file URL argument, without a shell, so no name in the path can become an option or a
// command. Whether it opened, or why it cannot be, is shown below the row.
//
// "Notification Settings": the permission the notification centre holds for the app (allowed, refused, not
// asked yet, or a prompt waiting for an answer), what the app may use, and a switch to allow or refuse it.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

// The page an address opens, or none for an address that is no settings page of the app.
std::shared_ptr<ui::ViewController> makeSystemSettingsPage(const std::string& url, Settings& settings);

class DocumentStorageController : public SettingsTableController {
public:
    explicit DocumentStorageController(Settings& settings = Settings::shared());
    ~DocumentStorageController() override;
    std::string kind() const override { return "DocumentStorageController"; }

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    // The folder shown, made absolute.
    std::filesystem::path folder() const;
    // Why the folder cannot be opened here; none when the desktop can open it.
    std::optional<std::string> cannotOpen() const;
    // What became of the last attempt to open it.
    const std::optional<std::string>& outcome() const { return outcome_; }
    // Opens the folder in the desktop's file manager; nothing when it cannot (`cannotOpen`) or is opening.
    void openFolder();

private:
    void finishOpening(std::string outcome);
    std::optional<std::string> outcome_;
    bool opening_ = false;
};

class NotificationSettingsController : public SettingsTableController {
public:
    explicit NotificationSettingsController(Settings& settings = Settings::shared());
    ~NotificationSettingsController() override;
    std::string kind() const override { return "NotificationSettingsController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 1 : 3; }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
};

}  // namespace tarn
