// The first screens: New Document, opening into the split screen, Send to Mac, the settings, documents handed
// over by other apps, failures, and the live activity following the tunnel.
#include <gtest/gtest.h>

#include "Platform/UI/MainQueue.h"

#include <fstream>

#include "App/Capture/LiveActivityManager.h"
#include "App/Shell/SplitController.h"
#include "App/MacLinkScreens/PairingController.h"
#include "App/MacLinkScreens/ReceiverController.h"
#include "App/Settings/SettingsController.h"
#include "App/Shell/AppDelegate.h"
#include "App/Shell/DocumentBrowserController.h"
#include "App/Shell/DocumentController.h"
#include "App/Shell/SceneDelegate.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "ShellTesting.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;

ui::URLContext urlContext(std::string url) {
    ui::URLContext context;
    context.url = std::move(url);
    return context;
}

class LaunchScreensTest : public test::ShellFixture {
protected:
    // Launches on the given system version and returns the scene's window.
    ui::Window& launch(int version) {
        ui::Device::current().systemMajorVersion = version;
        scene = launchApplication(ui::Application::shared(), settings);
        pump();
        return *scene->windows().front();
    }
    DocumentController& launchScreen() {
        auto* navigation = dynamic_cast<ui::NavigationController*>(scene->windows().front()->rootViewController());
        return dynamic_cast<DocumentController&>(*navigation->topViewController());
    }
    DocumentBrowserController& browser() {
        return dynamic_cast<DocumentBrowserController&>(*scene->windows().front()->rootViewController());
    }
    // What the root of the window presents.
    ui::ViewController* presented() { return scene->windows().front()->rootViewController()->presentedViewController(); }
    ui::AlertController* alert() { return dynamic_cast<ui::AlertController*>(presented()); }
    std::vector<std::string> documentNames() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory / "Documents")) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void dismissPresented() {
        scene->windows().front()->rootViewController()->dismiss(false);
        pump();
    }
    TunnelManager::Status status(ne::VPNStatus vpnStatus) {
        return {TunnelManager::TunnelStatus{std::make_shared<ne::TunnelProviderManager>(), vpnStatus, false}};
    }
    void post(ne::VPNStatus vpnStatus) {
        ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus),
                                                     std::make_shared<TunnelManager::Status>(status(vpnStatus)));
    }

    std::shared_ptr<ui::WindowScene> scene;
};

TEST_F(LaunchScreensTest, NewDocumentTwiceMakesTwoProjectsAndOpensEachIntoItsSplitScreen) {
    launch(18);
    EXPECT_EQ(ui::visibleTexts(launchScreen().view()), (std::vector<std::string>{"New Document", "Send to Mac"}));
    // A package left in the starting place by an earlier attempt is not written into.
    fs::create_directories(directory / "caches" / "Project.tarn");
    std::ofstream(directory / "caches" / "Project.tarn" / "leftover") << "keep";

    ASSERT_TRUE(launchScreen().userTapLaunchAction("New Document"));
    pump();
    auto* split = dynamic_cast<SplitController*>(presented());
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->document()->isOpen());
    EXPECT_EQ(split->document()->project->testGroups().size(), 1u);
    EXPECT_EQ(split->modalPresentationStyle, ui::ModalPresentationStyle::overFullScreen);
    EXPECT_FALSE(ui::userDismissSheet(*split)) << "closes only through its own close command";
    EXPECT_TRUE(fs::exists(directory / "caches" / "Project.tarn" / "leftover"));
    EXPECT_FALSE(fs::exists(directory / "Documents" / "Project.tarn" / "leftover"));
    EXPECT_EQ(scene->title, "Project") << "the window is called after the open document";

    split->close();
    pump();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(scene->title, "");
    ASSERT_TRUE(launchScreen().userTapLaunchAction("New Document"));
    pump();
    ASSERT_NE(dynamic_cast<SplitController*>(presented()), nullptr);
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Project 2.tarn", "Project.tarn"}));
    EXPECT_EQ(scene->title, "Project 2");
}

TEST_F(LaunchScreensTest, TheBrowserBeforeEighteenCreatesOpensAndSuppressesItsKeysWhilePresenting) {
    launch(17);
    EXPECT_FALSE(browser().allowsPickingMultipleItems);
    ASSERT_EQ(browser().keyCommands().size(), 1u);
    EXPECT_EQ(browser().keyCommands().front()->title, "New Document");
    ASSERT_TRUE(browser().userTapCreateDocument());
    pump();
    auto* split = dynamic_cast<SplitController*>(presented());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->modalPresentationStyle, ui::ModalPresentationStyle::fullScreen);
    EXPECT_EQ(browser().shownTransitionController->targetView.get(), &split->view());
    EXPECT_EQ(browser().shownTransitionController->loadingProgress, nullptr);
    EXPECT_TRUE(browser().keyCommands().empty());
    split->close();
    pump();

    ASSERT_TRUE(browser().userPickDocuments({"Project"}));
    pump();
    ASSERT_NE(dynamic_cast<SplitController*>(presented()), nullptr);
}

TEST_F(LaunchScreensTest, FailuresShowTheirAlerts) {
    struct Case {
        std::string name;
        int version;
        std::function<void()> act;
        std::string title, message;
        // Why, on standard error: the alert carries only its own text.
        std::string reason = "";
    };
    const Case cases[] = {
        {"no caches directory", 18,
         [this] {
             std::ofstream(directory / "file") << "x";
             setNewDocumentDirectory(directory / "file" / "caches");
             launchScreen().userTapLaunchAction("New Document");
         },
         "Error", "Cannot get cache directory URL."},
        {"a project that does not open, launch screen", 18,
         [this] {
             fs::create_directories(directory / "Documents" / "Broken.tarn");
             launchScreen().openDocument(directory / "Documents" / "Broken.tarn", false);
         },
         "Error", "There was an error opening the project.", "Broken.tarn: Project contents could not be read.\n"},
        {"a project that does not open, browser", 17,
         [this] {
             fs::create_directories(directory / "Documents" / "Broken.tarn");
             browser().openDocument(directory / "Documents" / "Broken.tarn", false);
         },
         "Error", "There was an error opening the document.", "Broken.tarn: Project contents could not be read.\n"},
        // The reasons `tarnwick capture` gives for these go to standard error.
        {"a project whose cache is a link", 18,
         [this] {
             const auto package = directory / "Documents" / "Linked.tarn";
             Document::createEmpty(package);
             fs::remove_all(package / "cache");
             fs::create_directory_symlink(directory.path(), package / "cache");
             launchScreen().openDocument(package, false);
         },
         "Error", "There was an error opening the project.",
         "Linked.tarn: The project's \"cache\" folder is a symbolic link: the project keeps its bodies in a folder of "
         "its own, and nothing is read, written or deleted through a link. Put the folder itself in its place to open "
         "the project.\n"},
        {"a project with a damaged field", 18,
         [this] {
             const auto package = directory / "Documents" / "Damaged.tarn";
             Document::createEmpty(package);
             std::ifstream in(package / "project.plist", std::ios::binary);
             foundation::Value root = foundation::parsePropertyList(
                 foundation::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
             root.get<foundation::Object>()->set("appVersion", std::int64_t{7});
             const auto bytes = foundation::toBinaryPropertyList(root);
             std::ofstream(package / "project.plist", std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
             launchScreen().openDocument(package, false);
         },
         "Error", "There was an error opening the project.",
         "Damaged.tarn: typeMismatch at appVersion: Expected to decode String but found an integer instead.\n"},
        {"an import that fails", 17,
         [this] { browser().userImportDocument(directory / "missing.tarn"); },
         "Failed to import document", "The document \"missing.tarn\" could not be imported: it does not exist."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().reset();
        launch(c.version);
        testing::internal::CaptureStderr();
        c.act();
        pump();
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->title(), c.title);
        EXPECT_EQ(alert()->message, c.message);
        if (!c.reason.empty()) {
            EXPECT_TRUE(said.ends_with(c.reason)) << said;
        }
        alert()->userTapAction("OK");
        pump();
        setNewDocumentDirectory(directory / "caches");
    }
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Broken.tarn", "Damaged.tarn", "Linked.tarn"})) << "nothing was created";
}

TEST_F(LaunchScreensTest, SendToMacPairsOrShowsThePairedMacAndNeverCreatesADocument) {
    launch(18);
    ASSERT_TRUE(launchScreen().userTapLaunchAction("Send to Mac"));
    pump();
    auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
    ASSERT_NE(navigation, nullptr);
    auto* pairing = dynamic_cast<PairingController*>(navigation->topViewController());
    ASSERT_NE(pairing, nullptr);
    EXPECT_EQ(launchScreen().launchOptions().documentTargetView.get(), &navigation->view());
    pairing->pairing(Receiver{"Studio", foundation::Data(65, 4)});
    pump();
    EXPECT_EQ(settings.pairedReceiver(), (Receiver{"Studio", foundation::Data(65, 4)}));
    ASSERT_NE(alert(), nullptr) << "the pairing screen went first";
    EXPECT_EQ(alert()->title(), "Pairing Complete");
    EXPECT_EQ(alert()->message, "Select 'Send to Mac' to begin a sending network traffic.");
    alert()->userTapAction("OK");
    pump();

    ASSERT_TRUE(launchScreen().userTapLaunchAction("Send to Mac"));
    pump();
    navigation = dynamic_cast<ui::NavigationController*>(presented());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle, ui::ModalPresentationStyle::formSheet);
    EXPECT_NE(dynamic_cast<ReceiverController*>(navigation->topViewController()), nullptr);
    EXPECT_FALSE(ui::userDismissSheet(*navigation));
    EXPECT_TRUE(documentNames().empty());
    dismissPresented();

    auto* gear = launchScreen().launchBrowser().additionalLeadingNavigationBarButtonItems.front().get();
    gear->userTap();
    pump();
    navigation = dynamic_cast<ui::NavigationController*>(presented());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<SettingsController*>(navigation->topViewController()), nullptr);
    EXPECT_TRUE(scene->windows().front()->pressKey(ui::KeyInput::escape));
    pump();
    EXPECT_EQ(presented(), nullptr) << "Escape closes the settings";
}

TEST_F(LaunchScreensTest, ADocumentHandedOverIsImportedAndOpenedOnEitherVersion) {
    Document::createEmpty(directory / "Shared.tarn");
    for (int version : {18, 17}) {
        SCOPED_TRACE(version);
        ui::Application::shared().reset();
        launch(version);
        ui::Application::shared().userOpenURLs({urlContext("https://example.com/Shared.tarn")});
        pump();
        EXPECT_EQ(presented(), nullptr) << "not a file";
        ui::Application::shared().userOpenURLs({urlContext(foundation::URL::fileURL(directory / "Shared.tarn").absoluteString())});
        pump();
        auto* split = dynamic_cast<SplitController*>(presented());
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->document()->fileURL().parent_path(), directory / "Documents");
        split->close();
        pump();
    }
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"Shared 2.tarn", "Shared.tarn"}));
}

// A change of the proxy's state while a screen leaves (closing the install guide stops the proxy) is said once
// that screen has gone and the focus has returned to the one below, not in the middle of its going, where a
// screen reader reading the closing screen talked over it.
TEST_F(LaunchScreensTest, TheProxysStateIsSaidOnceALeavingScreenHasGone) {
    ui::Window& window = launch(18);
    post(ne::VPNStatus::connected);
    pump();
    auto sheet = std::make_shared<ui::ViewController>();
    window.rootViewController()->present(sheet, false);
    pump();
    ui::Accessibility::clearAnnouncements();
    window.rootViewController()->dismiss(true);
    ASSERT_TRUE(sheet->isBeingDismissed());
    post(ne::VPNStatus::disconnected);
    pump();
    EXPECT_TRUE(ui::Accessibility::announcements().empty()) << "not while the guide leaves";
    for (int i = 0; i < 40 && ui::Accessibility::announcements().empty(); ++i) {
        ui::MainQueue::shared().advance(0.05);
        pump();
    }
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(std::vector<std::string>(ui::Accessibility::announcements().begin(), ui::Accessibility::announcements().end()),
              std::vector<std::string>{"Proxy Disabled"});
}

TEST_F(LaunchScreensTest, TheLiveActivityFollowsTheTunnelWithOneActivityAtATime) {
    launch(18);
    auto& activities = LiveActivityManager::shared();
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<TunnelManager::Status>());
    ui::Accessibility::clearAnnouncements();
    post(ne::VPNStatus::connected);
    post(ne::VPNStatus::connected);
    ASSERT_EQ(activities.currentActivities().size(), 1u);
    const auto first = activities.currentActivities().front();

    post(ne::VPNStatus::disconnecting);
    pump();
    EXPECT_TRUE(activities.currentActivities().empty());

    // A disconnect and a reconnect before the end has gone through: the new connection has its own activity.
    post(ne::VPNStatus::connected);
    post(ne::VPNStatus::disconnected);
    post(ne::VPNStatus::connected);
    pump();
    ASSERT_EQ(activities.currentActivities().size(), 1u);
    EXPECT_EQ(activities.currentActivities().front()->activityState(), activitykit::ActivityState::active);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<TunnelManager::Status>());
    pump();
    EXPECT_TRUE(activities.currentActivities().empty()) << "no configuration installed";
    // A screen reader hears each change of the proxy's state once, wherever the person is.
    const auto& said = ui::Accessibility::announcements();
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
              (std::vector<std::string>{"Proxy Enabled", "Proxy Disabling...", "Proxy Enabled", "Proxy Disabled", "Proxy Enabled",
                                        "Proxy Not ready"}));

    activitykit::setActivitiesEnabled(false);
    post(ne::VPNStatus::connected);
    EXPECT_TRUE(activities.currentActivities().empty()) << "a refused start is dropped";
    activitykit::setActivitiesEnabled(true);

    ui::Application::shared().reset();
    launch(16);
    post(ne::VPNStatus::connected);
    EXPECT_TRUE(activities.currentActivities().empty()) << "the browser leaves activities alone before 17";
}

}  // namespace
}  // namespace tarn
