// The log console over a document's log store: rows newest first, the level switches, the trash, choosing a
// row, closing, and the store's bound.
#include "App/Sheets/ConsoleController.h"

#include <gtest/gtest.h>

#include "App/Views/ReviewPrompt.h"
#include "App/Views/SharedViews.h"
#include "App/Capture/CaptureTesting.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

LogItem logItem(LogLevel level, LogEvent event, std::optional<std::string> address, double secondsSince1970) {
    LogItem item;
    item.level = level;
    item.event = event;
    item.address = std::move(address);
    item.date = foundation::Date::fromUnix(secondsSince1970);
    return item;
}

class ConsoleControllerTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        intl::setCurrentTimeZone("UTC");
        root = show(std::make_shared<ui::ViewController>());
        console = std::make_shared<ConsoleController>(capture->logStore(), settings);
        console->deleting = [this] {
            capture->logStore()->run([](LogStore& store) { store.clear(); },
                                     [] { ui::NotificationCenter::defaultCenter().post(std::string(updatedLog)); });
        };
        root->present(std::make_shared<ui::NavigationController>(console), false);
        settle();
    }
    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (const auto& row : console->tableView().rowTexts()) texts.push_back(ui::joinTexts(row));
        return texts;
    }
    std::optional<std::string> emptyTitle() {
        auto* background = dynamic_cast<TableBackgroundView*>(console->tableView().backgroundView().get());
        if (!background) return std::nullopt;
        return ui::visibleTexts(*background).front();
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ConsoleController> console;
};

TEST_F(ConsoleControllerTest, ShowsVisibleItemsNewestFirstAndTheLevelSwitchesRefilter) {
    EXPECT_EQ(emptyTitle(), "No Events");
    connectTunnel();
    feed({{Event::Log{logItem(LogLevel::info, LogEvent::proxyStarted, std::nullopt, 3600)}},
          {Event::Log{logItem(LogLevel::debug, LogEvent::receivedConnectRequest, "example.test:443", 3661)}},
          {Event::Log{logItem(LogLevel::error, LogEvent::tlsHandshakeFailed, "10.0.0.1", 3722)}}});
    // Debug is off by default; an item without an address shows only its time below its event.
    EXPECT_EQ(rows(), (std::vector<std::string>{std::string(text(LogEvent::tlsHandshakeFailed)) + " | 10.0.0.1 | 01:02:02",
                                                std::string(text(LogEvent::proxyStarted)) + " | 01:00:00"}));
    EXPECT_EQ(emptyTitle(), std::nullopt);
    EXPECT_EQ(console->debugButton->backgroundColor, ui::Color::clear());
    EXPECT_EQ(console->infoButton->backgroundColor, ui::Color::systemGreen());

    console->debugButton->userTap();
    settle();
    EXPECT_TRUE(settings.consoleDebug());
    EXPECT_EQ(console->debugButton->backgroundColor, ui::Color::systemGray());
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(rows()[1], std::string(text(LogEvent::receivedConnectRequest)) + " | example.test:443 | 01:01:01")
        << "in its arrival place";

    console->errorButton->userTap();
    console->infoButton->userTap();
    settle();
    EXPECT_EQ(rows().size(), 1u);
    console->errorButton->userTap();
    console->infoButton->userTap();
    console->debugButton->userTap();
    settle();
    EXPECT_EQ(rows().size(), 2u) << "switching off and on again restores the list";
}

TEST_F(ConsoleControllerTest, TrashRowsCloseAndTheRatingPrompt) {
    connectTunnel();
    const LogItem item = logItem(LogLevel::error, LogEvent::clientConnectionFailed, "a.test", 0);
    feed({{Event::Log{item}}});
    std::vector<foundation::UUID> chosen;
    console->selecting = [&](const LogItem& selected) { chosen.push_back(selected.uuid); };
    ASSERT_TRUE(console->tableView().userTapRow({0, 0}));
    EXPECT_EQ(chosen, (std::vector<foundation::UUID>{item.uuid}));
    EXPECT_FALSE(console->tableView().indexPathForSelectedRow());

    auto* trash = console->navigationItem().rightBarButtonItems->at(1).get();
    EXPECT_EQ(trash->accessibilityLabel, "Delete");
    trash->userTap();
    settle();
    EXPECT_EQ(emptyTitle(), "No Events");

    console->deleting = nullptr;
    trash->userTap();  // nothing to call: nothing happens

    // One second after appearing, with enough launches, the rating prompt is asked for.
    for (int i = 0; i < 11; ++i) settings.countLaunch();
    ui::Application::shared().reset();
    ui::Application::shared().connectScene(nullptr);
    advance(1.0);
    EXPECT_EQ(ui::Application::shared().reviewRequests, 1);

    int dismissed = 0;
    console->dismissing = [&] { ++dismissed; };
    ASSERT_TRUE(console->becomeFirstResponder());
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    ui::Application::shared().reset();
    console.reset();
    settle();
    EXPECT_EQ(ui::deinitRecord().back(), "ConsoleController");
}

// A long capture keeps the newest items only, in both lists.
TEST(LogStoreBoundTest, AppendingPastTheCapacityDropsTheOldest) {
    LogStore store(true, true, false);
    std::vector<LogItem> items;
    for (std::size_t i = 0; i < LogStore::capacity + 5; ++i) {
        items.push_back(logItem(i % 2 ? LogLevel::info : LogLevel::debug, LogEvent::proxyStarted, std::nullopt,
                                static_cast<double>(i)));
    }
    store.append({items.begin(), items.begin() + 3});
    store.append({items.begin() + 3, items.end()});
    ASSERT_EQ(store.items().size(), LogStore::capacity);
    EXPECT_EQ(store.items().front().uuid, items[5].uuid);
    EXPECT_EQ(store.items().back().uuid, items.back().uuid);
    ASSERT_EQ(store.filtered().size(), LogStore::capacity / 2);
    EXPECT_EQ(store.filtered().front().uuid, items[5].uuid);
    store.setFilter(true, true, true);
    EXPECT_EQ(store.filtered().size(), LogStore::capacity);
}

}  // namespace
}  // namespace tarn
