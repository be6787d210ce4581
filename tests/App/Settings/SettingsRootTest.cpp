#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "App/Settings/EditorOptionsController.h"
#include "App/Settings/EnabledItemsController.h"
#include "App/Settings/HistoryOptionsController.h"
#include "App/Settings/KeyValueController.h"
#include "App/Settings/LicenseController.h"
#include "App/Settings/NotificationsController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Settings/RecordingController.h"
#include "App/Settings/SettingsController.h"
#include "App/Settings/SystemPages.h"
#include "App/Settings/TLSProxyController.h"
#include "App/Settings/UpstreamProxyController.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/UserNotifications/UserNotifications.h"
#include "SettingsTesting.h"

namespace tarn {
namespace {

using test::Rows;

std::vector<std::string> described(const std::vector<HostResolution>& resolutions) {
    std::vector<std::string> texts;
    for (const auto& r : resolutions) texts.push_back(r.host + " " + r.resolution + (r.isEnabled ? "" : " (off)"));
    return texts;
}

class SettingsRootTest : public test::SettingsScreenTest {
protected:
    void TearDown() override {
        messageui::MailComposeViewController::setCanSendMail(false);
        messageui::MailComposeViewController::clearOutbox();
        ui::Bundle::main().infoDictionary.clear();
        un::UserNotificationCenter::current().resetAuthorization();
        ui::Application::shared().reset();
        test::SettingsScreenTest::TearDown();
    }
    std::shared_ptr<SettingsController> openRoot() {
        auto root = present(std::make_shared<SettingsController>(capture->tunnelManager(), settings));
        notifications.take();
        return root;
    }
};

TEST_F(SettingsRootTest, SummariesFollowTheEditsOfEveryScreenItOpens) {
    auto root = openRoot();
    ui::TableView& table = root->tableView();
    EXPECT_EQ(root->title(), "Settings");
    EXPECT_EQ(table.rowTexts(0), (Rows{{"TLS Proxy", "Enabled"}, {"History Recording", "All Traffic"},
                                       {"Hostname Resolution", "Disabled"}, {"Upstream Proxy", "Disabled"}, {"Advanced"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"History", "Terminal"}, {"Editor", "Xcode"}}));
    EXPECT_EQ(table.rowTexts(2), (Rows{{"Document Storage"}, {"Notifications", "Disabled"}}));

    auto* tls = open<TLSProxyController>(table, {0, 0});
    toggle(tls->tableView(), {0, 0});
    back();
    EXPECT_EQ(table.rowTexts(0)[0], (std::vector<std::string>{"TLS Proxy", "Disabled"}));

    auto* recording = open<RecordingController>(table, {0, 1});
    toggle(recording->tableView(), {0, 0});
    auto* types = open<EnabledItemsController>(recording->tableView(), {0, 1});
    types->tableView().userTapRow({0, 0});
    back();
    EXPECT_EQ(recording->tableView().rowTexts(0)[1], (std::vector<std::string>{"Content Types", "8 Enabled"}));
    back();
    EXPECT_EQ(table.rowTexts(0)[1], (std::vector<std::string>{"History Recording", "8 Types"}));

    auto* resolutions = open<KeyValueController>(table, {0, 2});
    EXPECT_EQ(resolutions->footer, "Override mapping of hostname to IP address. Hostname accepts wildcards * and ?. "
                                   "First matching hostname will be used.");
    resolutions->navigationItem().rightBarButtonItem()->userTap();
    answer({"api.example.com", "127.0.0.1"});
    back();
    EXPECT_EQ(table.rowTexts(0)[2], (std::vector<std::string>{"Hostname Resolution", "1 Enabled"}));

    auto* upstream = open<UpstreamProxyController>(table, {0, 3});
    toggle(upstream->tableView(), {2, 0});
    back();
    EXPECT_EQ(table.rowTexts(0)[3], (std::vector<std::string>{"Upstream Proxy", "Enabled"}));

    auto* history = open<HistoryOptionsController>(table, {1, 0});
    history->tableView().userTapRow({1, 0});
    back();
    auto* editor = open<EditorOptionsController>(table, {1, 1});
    editor->tableView->userTapRow({1, 1});
    back();
    EXPECT_EQ(table.rowTexts(1), (Rows{{"History", "Compact"}, {"Editor", "VS Code"}}));

    // Errors alone do not count as notifications on; proxy status changes do.
    auto* alerts = open<NotificationsController>(table, {2, 1});
    toggle(alerts->tableView(), {2, 1});
    back();
    EXPECT_EQ(table.rowTexts(2)[1], (std::vector<std::string>{"Notifications", "Disabled"}));
    alerts = open<NotificationsController>(table, {2, 1});
    toggle(alerts->tableView(), {2, 0});
    back();
    EXPECT_EQ(table.rowTexts(2)[1], (std::vector<std::string>{"Notifications", "Enabled"}));

    const Settings file = stored();
    EXPECT_FALSE(file.tlsProxyEnabled());
    EXPECT_TRUE(file.writeContentTypesLimited());
    EXPECT_TRUE(file.upstreamProxySOCKS().isEnabled);
    EXPECT_EQ(file.appearanceHistoryStyle(), HistoryStyle::compact);
    EXPECT_EQ(file.appearanceEditorTheme(), EditorThemeKind::vsCode);
    EXPECT_TRUE(file.notificationErrors() && file.notificationProxyStatus());
}

// Saving the list of the editor used to re-enable every host resolution.
TEST_F(SettingsRootTest, HostResolutionsKeepTheirEnabledFlagsWhenTheListIsSaved) {
    settings.setHostResolutions({{"a.test", "10.0.0.1", true}, {"b.test", "10.0.0.2", false}});
    auto root = openRoot();
    EXPECT_EQ(root->tableView().rowTexts(0)[2], (std::vector<std::string>{"Hostname Resolution", "1 Enabled"}));

    auto* editor = open<KeyValueController>(root->tableView(), {0, 2});
    ui::TableView& list = editor->tableView();
    EXPECT_EQ(list.rowTexts(0), (Rows{{"a.test", "10.0.0.1"}, {"b.test", "10.0.0.2"}, {"Add Resolution"}}));
    list.userTapRow({0, 0});
    answer({"a.test", "10.0.0.9"});
    EXPECT_EQ(described(stored().hostResolutions()), (std::vector<std::string>{"a.test 10.0.0.9", "b.test 10.0.0.2 (off)"}));
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedProxyOptions", "updatedSettings"}));

    for (int i = 0; i < 2; ++i) {
        list.userTapEditingControl({0, 0});
        list.userTapDeleteConfirmation({0, 0});
    }
    EXPECT_TRUE(stored().hostResolutions().empty());
    back();
    EXPECT_EQ(root->tableView().rowTexts(0)[2], (std::vector<std::string>{"Hostname Resolution", "Disabled"}));
}

// An environment variable set for one test and put back after it.
class EnvironmentVariable {
public:
    explicit EnvironmentVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
    }
    ~EnvironmentVariable() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
        else ::unsetenv(name_);
    }
    void set(const std::string& value) { ::setenv(name_, value.c_str(), 1); }
    void unset() { ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// "Document Storage" shows the documents folder and opens it with the desktop's opener, given one file URL and no
// shell; without a desktop, or when the opener fails, the page says so.
TEST_F(SettingsRootTest, DocumentStorageShowsTheFolderAndOpensItOnTheDesktop) {
    EnvironmentVariable display("DISPLAY"), wayland("WAYLAND_DISPLAY"), path("PATH");
    display.unset();
    wayland.unset();
    const auto folder = directory / "My Documents; $(touch pwned)";
    std::filesystem::create_directories(folder);
    documents::setUserDocumentsDirectory(folder);
    auto root = openRoot();
    auto* page = open<DocumentStorageController>(root->tableView(), {2, 0});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ui::Application::shared().openedURLs, (std::vector<std::string>{"app-settings:"}));
    EXPECT_EQ(page->title(), "Document Storage");
    ui::TableView& table = page->tableView();
    EXPECT_EQ(table.rowTexts(0), (Rows{{folder.string()}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Open in File Manager"}}));
    const auto footer = [&] { return page->titleForFooterInSection(page->tableView(), 1).value_or(""); };
    EXPECT_EQ(footer(), "This session has no desktop to open the folder on (neither DISPLAY nor WAYLAND_DISPLAY is set).");
    table.userTapRow({1, 0});
    EXPECT_FALSE(page->outcome());

    // A desktop whose opener records what it was given.
    const auto bin = directory / "bin";
    std::filesystem::create_directories(bin);
    const auto opener = bin / "xdg-open";
    const auto opened = directory / "opened.txt";
    const auto readOpened = [&] {
        std::ifstream in(opened);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto writeOpener = [&](int status) {
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << opened.string() << "'\nexit " << status << "\n";
        ::chmod(opener.c_str(), 0755);
    };
    writeOpener(0);
    display.set(":7");
    path.set(bin.string());
    EXPECT_EQ(footer(), "Opens the folder in the desktop's file manager.");
    // The row of the settings opens the folder as it shows the page.
    back();
    page = open<DocumentStorageController>(root->tableView(), {2, 0});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->outcome(), "Opening the folder…");
    ASSERT_TRUE(dispatch::runMainUntil([&] { return page->outcome() != "Opening the folder…"; }, std::chrono::seconds(10)));
    EXPECT_EQ(footer(), "Opened in the file manager.");
    EXPECT_EQ(readOpened(), foundation::URL::fileURL(folder).absoluteString() + "|");
    EXPECT_TRUE(readOpened().starts_with("file:///")) << readOpened();
    EXPECT_EQ(readOpened().find(" "), std::string::npos) << "one argument, encoded: " << readOpened();

    writeOpener(4);
    page->tableView().userTapRow({1, 0});
    ASSERT_TRUE(dispatch::runMainUntil([&] { return page->outcome() != "Opening the folder…"; }, std::chrono::seconds(10)));
    EXPECT_EQ(footer(), "The file manager did not open the folder (xdg-open ended with status 4).");
    std::filesystem::remove(opener);
    page->tableView().userTapRow({1, 0});
    EXPECT_EQ(footer(), "The folder could not be opened: xdg-open is not installed.");
    documents::setUserDocumentsDirectory(std::nullopt);
}

// "Open Notification Settings" shows the permission the notification centre holds for the app, with a switch that
// answers a waiting prompt or changes it.
TEST_F(SettingsRootTest, NotificationSettingsShowThePermissionAndChangeIt) {
    un::UserNotificationCenter::current().resetAuthorization();
    auto root = openRoot();
    auto* screen = open<NotificationsController>(root->tableView(), {2, 1});
    ASSERT_NE(screen, nullptr);
    auto* page = open<NotificationSettingsController>(screen->tableView(), {0, 0});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ui::Application::shared().openedURLs, (std::vector<std::string>{"app-settings:notifications"}));
    EXPECT_EQ(page->title(), "Notification Settings");
    const auto footer = [&] { return page->titleForFooterInSection(page->tableView(), 0).value_or(""); };
    EXPECT_EQ(footer(), "Tarnwick has not asked to send notifications yet.");
    EXPECT_EQ(page->tableView().rowTexts(0), (Rows{{"Allow Notifications"}}));
    EXPECT_EQ(page->tableView().rowTexts(1), (Rows{{"Alerts", "Off"}, {"Sounds", "Off"}, {"Badges", "Off"}}));
    back();

    // A switch of the screen asks for permission; the page shows the waiting prompt and answers it.
    toggle(screen->tableView(), {2, 0});
    page = open<NotificationSettingsController>(screen->tableView(), {0, 0});
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(footer(), "Tarnwick asks to send notifications (alerts and sounds). Allow or refuse it with the switch.");
    EXPECT_FALSE(switchAt(page->tableView(), {0, 0}).isOn());
    toggle(page->tableView(), {0, 0});
    EXPECT_EQ(un::UserNotificationCenter::current().authorizationStatus(), un::AuthorizationStatus::authorized);
    EXPECT_EQ(footer(), "Tarnwick may send notifications.");
    EXPECT_EQ(page->tableView().rowTexts(1), (Rows{{"Alerts", "On"}, {"Sounds", "On"}, {"Badges", "Off"}}));
    toggle(page->tableView(), {0, 0});
    EXPECT_EQ(footer(), "Tarnwick may not send notifications.");
    EXPECT_EQ(page->tableView().rowTexts(1), (Rows{{"Alerts", "Off"}, {"Sounds", "Off"}, {"Badges", "Off"}}));
}

TEST_F(SettingsRootTest, SystemPageInstallGuideLicencesAndFeedbackMail) {
    auto root = openRoot();
    ui::TableView& table = root->tableView();
    EXPECT_EQ(table.rowTexts(4), (Rows{{"Cannot Send Mail"}}));
    EXPECT_TRUE(ui::contains(table.cellForRowAt({4, 0})->accessibilityTraits, ui::AccessibilityTraits::notEnabled));
    EXPECT_EQ(table.cellForRowAt({0, 0})->accessibilityTraits, ui::AccessibilityTraits::none);
    table.userTapRow({4, 0});
    drain();
    EXPECT_EQ(navigation()->presentedViewController(), nullptr) << "without mail the row does nothing";

    ASSERT_NE(open<DocumentStorageController>(table, {2, 0}), nullptr);
    EXPECT_EQ(ui::Application::shared().openedURLs, (std::vector<std::string>{"app-settings:"}));
    back();

    table.userTapRow({3, 0});
    drain();
    auto* guide = dynamic_cast<ui::NavigationController*>(navigation()->presentedViewController());
    ASSERT_NE(guide, nullptr);
    auto* install = dynamic_cast<InstallProxyController*>(guide->topViewController());
    ASSERT_NE(install, nullptr);
    EXPECT_EQ(install->tunnelManager, capture->tunnelManager());
    guide->dismiss(false);
    drain();

    auto* licenses = open<LicenseController>(table, {5, 0});
    ASSERT_NE(licenses, nullptr);
    back();

    // Mail set up while the app was away shows once it is active again.
    messageui::MailComposeViewController::setCanSendMail(true);
    ui::Bundle::main().infoDictionary = {{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", "214"}};
    ui::Application::shared().userBecomeActive();
    EXPECT_EQ(table.rowTexts(4), (Rows{{"Send Feedback"}}));
    connectTunnel();
    table.userTapRow({4, 0});
    settle();
    auto* composer = dynamic_cast<messageui::MailComposeViewController*>(navigation()->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->mail().toRecipients, (std::vector<std::string>{"support@quillmoor.com"}));
    EXPECT_EQ(composer->mail().subject, "Tarnwick");
    EXPECT_EQ(composer->mail().body, "OS version: 18.0.0\nBundle version: 2.1\nBuild: 214\n\n\n");
    EXPECT_FALSE(composer->mail().isHTML);
    EXPECT_FALSE(capture->tunnelManager()->status().isConnected()) << "the connected tunnel stops";
    composer->userCancel();
    drain();
    EXPECT_EQ(navigation()->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace tarn
