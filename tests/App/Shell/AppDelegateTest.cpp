// Start-up: the launch count, leftover live activities, the main menu and its key commands, the rating
// prompt, and the scene's first screen.
#include "App/Shell/AppDelegate.h"

#include <gtest/gtest.h>

#include "App/Capture/LiveActivityManager.h"
#include "App/Shell/DocumentBrowserController.h"
#include "App/Shell/DocumentController.h"
#include "App/Views/ReviewPrompt.h"
#include "App/Shell/SceneDelegate.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "ShellTesting.h"

namespace tarn {
namespace {

class AppDelegateTest : public test::ShellFixture {};

std::vector<std::string> titles(const ui::Menu& menu) {
    std::vector<std::string> result;
    for (const auto& child : menu.children) result.push_back(child->title);
    return result;
}

const ui::Menu& submenu(const ui::Menu& menu, const std::string& title) {
    for (const auto& child : menu.children)
        if (auto found = std::dynamic_pointer_cast<ui::Menu>(child); found && found->title == title) return *found;
    throw std::runtime_error("no menu " + title);
}

TEST_F(AppDelegateTest, LaunchingCountsTheLaunchAndBuildsTheAppsMenusBeforeView) {
    auto scene = launchApplication(ui::Application::shared(), settings);
    EXPECT_EQ(settings.launchCount(), 1);
    EXPECT_EQ(scene->configurationName, "Default Configuration");
    const ui::Menu& root = *ui::Application::shared().mainMenu;
    EXPECT_EQ(titles(root), (std::vector<std::string>{"Tarnwick", "File", "Edit", "Tarnwick", "History", "Editor", "View",
                                                      "Window", "Help"}));
    EXPECT_EQ(ui::menuTitles(submenu(root, "History")),
              (std::vector<std::string>{"Search", "Show All Messages", "Copy URL", "Go to Top", "Go to Bottom",
                                        "Edit Request", "Add Match Rule", "Filter by Host", "Add Notes", "Flag Orange",
                                        "Flag Red", "Flag Purple", "Flag Blue", "Flag Yellow", "Flag Green", "Clear Flag",
                                        "Delete Message", "Clear History"}));
    const ui::Menu& view = submenu(root, "View");
    const auto& group = dynamic_cast<const ui::Menu&>(*view.children.back());
    EXPECT_EQ(group.title, "Tarnwick");
    EXPECT_TRUE(group.options.displayInline);
    EXPECT_EQ(ui::menuTitles(group), (std::vector<std::string>{"Toggle Messages"}));
    const auto& send = dynamic_cast<const ui::KeyCommand&>(*submenu(root, "Editor").children.front());
    EXPECT_EQ(send.input, "\r");
    EXPECT_EQ(send.modifierFlags, ui::KeyModifier::command);
    EXPECT_EQ(send.action, "sendAction:");

    ui::Application::shared().reset();
    launchApplication(ui::Application::shared(), settings);
    EXPECT_EQ(settings.launchCount(), 2);
}

// A history screen in the responder chain answers the Delete keys; without one the commands are unavailable.
TEST_F(AppDelegateTest, DeleteKeysReachTheHistoryScreensActionsOnly) {
    auto app = std::make_shared<AppDelegate>(settings);
    ui::Application::shared().delegate = app;
    ui::Application::shared().rebuildMenu();
    ui::Application::shared().setKeyWindow(window.get());
    std::vector<std::string> ran;
    auto history = std::make_shared<ui::ViewController>();
    history->defineAction("deleteItem:", [&](ui::Sender) { ran.push_back("deleteItem:"); });
    history->defineAction("deleteAllEntries:", [&](ui::Sender) { ran.push_back("deleteAllEntries:"); });
    show(history);
    EXPECT_TRUE(window->pressKey(ui::KeyInput::deleteBackward));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::deleteBackward, ui::KeyModifier::command | ui::KeyModifier::shift));
    EXPECT_EQ(ran, (std::vector<std::string>{"deleteItem:", "deleteAllEntries:"}));

    show(std::make_shared<ui::ViewController>());
    EXPECT_FALSE(window->pressKey(ui::KeyInput::deleteBackward));
    for (const auto& entry : ui::menuEntries(submenu(*ui::Application::shared().mainMenu, "History"))) {
        EXPECT_TRUE(entry.disabled) << entry.title;
    }
}

TEST_F(AppDelegateTest, TheRatingPromptWaitsForElevenLaunchesAnd360Days) {
    const std::int64_t now = 2'000'000'000;
    struct Case {
        std::string name;
        int launches;
        std::optional<std::int64_t> lastPrompt;
        bool requested;
    };
    const Case cases[] = {
        {"tenth launch", 10, std::nullopt, false},
        {"eleventh launch", 11, std::nullopt, true},
        {"exactly 360 days later", 11, now - 31'104'000, true},
        {"a second short of 360 days", 11, now - 31'103'999, false},
    };
    auto scene = ui::Application::shared().connectScene(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.preferences().setInteger("launchCount", c.launches);
        if (c.lastPrompt) settings.preferences().setInteger("lastPromptedReview", *c.lastPrompt);
        else settings.preferences().removeObject("lastPromptedReview");
        const int before = ui::Application::shared().reviewRequests;
        requestReviewIfNeeded(settings, *scene, now);
        EXPECT_EQ(ui::Application::shared().reviewRequests - before, c.requested ? 1 : 0);
        EXPECT_EQ(settings.lastPromptedReview(), c.requested ? std::optional<std::int64_t>(now) : c.lastPrompt);
    }
    // Scheduled: one second later, only with a foreground-active scene.
    settings.preferences().removeObject("lastPromptedReview");
    ui::Application::shared().reset();
    scheduleReviewPrompt(settings);
    ui::MainQueue::shared().advance(1.0);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 0);
    EXPECT_FALSE(settings.lastPromptedReview());
}

TEST_F(AppDelegateTest, LeftoverRecordingActivitiesEndAtLaunchFromSeventeenOn) {
    LiveActivityManager::shared().start(foundation::Date::now(), false);
    ui::Device::current().systemMajorVersion = 16;
    AppDelegate(settings).didFinishLaunching();
    pump();
    EXPECT_EQ(LiveActivityManager::shared().currentActivities().size(), 1u);
    ui::Device::current().systemMajorVersion = 17;
    AppDelegate(settings).didFinishLaunching();
    pump();
    EXPECT_TRUE(LiveActivityManager::shared().currentActivities().empty());
}

TEST_F(AppDelegateTest, TheSceneOpensTheLaunchScreenFromEighteenAndTheBrowserBefore) {
    un::UserNotificationCenter::current().add({"1", "Proxy", "Stopped", "proxy"});
    auto scene = launchApplication(ui::Application::shared(), settings);
    EXPECT_TRUE(un::UserNotificationCenter::current().deliveredNotifications().empty()) << "cleared on entering the foreground";
    auto& window18 = *scene->windows().front();
    EXPECT_TRUE(window18.isKeyWindow());
    auto* navigation = dynamic_cast<ui::NavigationController*>(window18.rootViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<DocumentController*>(navigation->topViewController()), nullptr);

    ui::Application::shared().reset();
    ui::Device::current().systemMajorVersion = 17;
    auto older = launchApplication(ui::Application::shared(), settings);
    EXPECT_NE(dynamic_cast<DocumentBrowserController*>(older->windows().front()->rootViewController()), nullptr);

    int resized = 0;
    auto observer = std::make_shared<ui::View>();
    ui::NotificationCenter::defaultCenter().addObserver(observer.get(), "windowDidResize", [&](const ui::Notification&) { ++resized; });
    static_cast<SceneDelegate&>(*older->delegate).windowSceneDidUpdateCoordinateSpace(*older);
    EXPECT_EQ(resized, 1);
}

}  // namespace
}  // namespace tarn
