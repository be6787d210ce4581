// The regular-width history screen: rows from the capture, refreshes, sorting and columns, the pane, the
// proxy switch and the console.
#include "HistoryScreenFixture.h"

#include <gtest/gtest.h>

#include <future>

#include "App/Sheets/ConsoleController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Settings/SettingsController.h"
#include "App/Rewrites/CookieJarController.h"
#include "App/Rewrites/RewritesController.h"

namespace tarn {
namespace {

using foundation::UUID;
using HistoryScreenTest = test::HistoryScreenFixture;

TEST_F(HistoryScreenTest, CapturedExchangesAppearNewestFirstAndReplaceTheEmptyState) {
    ASSERT_NE(table().backgroundView(), nullptr);
    ui::View& background = *table().backgroundView();
    EXPECT_EQ(ui::visibleTexts(background),
              (std::vector<std::string>{"No Messages", "Record HTTP traffic to message history by enabling proxy and "
                                                       "generating requests in your target app."}));
    // Below the band of column titles, not under it.
    table().layoutIfNeeded();
    ASSERT_EQ(background.subviews().size(), 1u);
    auto* empty = dynamic_cast<TableBackgroundView*>(background.subviews().front().get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->frame.minY(), table().rectForHeaderInSection(0).maxY());
    EXPECT_EQ(empty->frame.maxY(), background.frame.size.height);
    const UUID a, b;
    feed({request(a, "a.test", "/one"), request(b, "b.test", "/two"), response(a, 404)});
    EXPECT_EQ(rows(), (std::vector<std::string>{"#2 | b.test | /two", "#1 | a.test | /one | 404"}));
    EXPECT_EQ(table().backgroundView(), nullptr);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(reconfigures, std::vector<std::size_t>{1});

    // All filtered out is not empty: the table shows no rows and no empty state.
    Filter filter = Filter::defaultFilter();
    filter.hosts = {{"none.test", true}};
    EXPECT_EQ(screen->filterItem->accessibilityValue, std::nullopt);
    ui::Accessibility::clearAnnouncements();
    screen->applyFilter(filter);
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(table().backgroundView(), nullptr);
    // A screen reader hears that the Filter button is on, and how much the filter left.
    EXPECT_EQ(screen->filterItem->accessibilityValue, "On");
    screen->applyFilter(Filter::defaultFilter());
    settle();
    EXPECT_EQ(screen->filterItem->accessibilityValue, std::nullopt);
    const auto& said = ui::Accessibility::announcements();
    EXPECT_EQ(std::vector<std::string>(said.begin(), said.end()),
              (std::vector<std::string>{"0 of 2 exchanges shown", "All 2 exchanges shown"}));
}

// The capture tells new entries from completed ones: a batch of responses alone redraws rows in place.
TEST_F(HistoryScreenTest, ABatchOfResponsesAloneRedrawsRowsWithoutAReload) {
    const UUID a, b;
    feed({request(a, "a.test", "/a"), request(b, "b.test", "/b")});
    tapRow(1);
    ASSERT_EQ(shownURI(), "/a");
    ASSERT_FALSE(screen->transactionController->transaction()->response);
    auto* cellOfA = table().cellForRowAt({0, 1});
    reloads = 0;
    feed({response(a, 201), response(b, 500)});
    EXPECT_EQ(reloads, 0) << "no animated reload for responses alone";
    EXPECT_EQ(reconfigures.back(), 2u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"#2 | b.test | /b | 500", "#1 | a.test | /a | 201"}));
    EXPECT_EQ(table().cellForRowAt({0, 1}), cellOfA) << "drawn again in its own cell";
    EXPECT_EQ(screen->transactionController->transaction()->response->status, 201) << "the pane follows the selected row";
}

// Refreshes read the store and show what they read when the read comes back: in the order of the reads, so a
// refresh started later always has the last word, whatever else runs in between.
TEST_F(HistoryScreenTest, RefreshesApplyInTheOrderOfTheirReads) {
    feed({request(UUID(), "a.test", "/a")});
    std::vector<std::size_t> seen;
    auto record = [this, &seen] { seen.push_back(table().numberOfRowsInSection(0)); };
    screen->reloadData(true, record);
    capture->entryStore()->run([](EntryStore& store) { store.addRequest(UUID(), test::target("b.test"), test::getRequest("/b"), {}); },
                               [] {});
    screen->reloadData(false, record);
    Filter onlyA = Filter::defaultFilter();
    onlyA.hosts = {{"a.test", true}};
    screen->applyFilter(onlyA);
    screen->reloadData(false, record);
    settle();
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 1}));
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /a"});
}

// Refreshes asked for one after the other with nothing queued at the store between them (a captured batch asks
// for the new rows and for the completed ones) share one read of all rows, and each hears of it.
TEST_F(HistoryScreenTest, RefreshesAskedTogetherShareOneRead) {
    feed({request(UUID(), "a.test", "/a")});
    std::vector<std::size_t> seen;
    auto record = [this, &seen] { seen.push_back(table().numberOfRowsInSection(0)); };
    // The store is busy until both are asked for, as it is while it takes in a batch.
    std::promise<void> free;
    capture->entryStore()->run([busy = free.get_future().share()](EntryStore&) { busy.wait(); }, [] {});
    const std::uint64_t before = capture->entryStore()->submitted();
    screen->reloadData(true, record);
    screen->reloadData(false, record);
    EXPECT_EQ(capture->entryStore()->submitted() - before, 1u);
    free.set_value();
    settle();
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 1}));
}

// A row is resolved by its entry's UUID when it is tapped: new rows that arrive before the lookup runs move it
// down, and the pane still shows the exchange that was tapped.
TEST_F(HistoryScreenTest, ATappedRowShowsItsOwnExchangeWhileNewRowsArrive) {
    feed({request(UUID(), "a.test", "/tapped")});
    capture->handle({request(UUID(), "b.test", "/newer")});
    auto* cell = dynamic_cast<ColumnTableCellBase*>(table().cellForRowAt({0, 0}));
    ui::userTap(*cell->collectionView, {5, 5});
    settle();
    EXPECT_EQ(rows().front(), "#2 | b.test | /newer");
    EXPECT_EQ(shownURI(), "/tapped");
}

// The pane shows a tapped row's exchange as the store holds it when the tap is answered: with a response that
// came since the rows were read, and never an exchange deleted before the tap (the pane keeps what it showed).
TEST_F(HistoryScreenTest, ATappedRowShowsItsExchangeAsTheStoreHoldsItNeverOneDeletedBeforeTheTap) {
    const UUID a, b;
    feed({request(a, "a.test", "/a"), request(b, "b.test", "/b")});
    ASSERT_EQ(rows(), (std::vector<std::string>{"#2 | b.test | /b", "#1 | a.test | /a"}));
    // The store moves on while the rows stay as they were read: a's response comes, b is deleted.
    capture->entryStore()->run([a, b](EntryStore& store) {
        auto answer = test::okResponse(HTTP::Body::none());
        answer.status = 200;
        store.update(a, answer, {});
        store.removeEntries({b});
    }, [] {});
    tapRow(1);
    const auto& shown = screen->transactionController->transaction();
    ASSERT_TRUE(shown && shown->response) << "the exchange as the store holds it, with its response";
    EXPECT_EQ(shown->response->status, 200);
    tapRow(0);
    EXPECT_EQ(rows().front(), "#2 | b.test | /b") << "the row is still drawn";
    EXPECT_EQ(shownURI(), "/a") << "the deleted exchange is not shown";
}

TEST_F(HistoryScreenTest, HeaderTapsSortByTheLatestThreeColumns) {
    feed({request(UUID(), "b.test", "/2"), request(UUID(), "a.test", "/1"), request(UUID(), "c.test", "/3")});
    auto& header = *dynamic_cast<ColumnTableHeader*>(table().headerView(0));
    auto tapTitle = [&](const std::string& title) {
        for (const auto& columnView : header.columnViews) {
            auto* button = dynamic_cast<ui::Button*>(columnView->arrangedSubviews().front().get());
            if (button->currentTitle() == title) button->userTap();
        }
        settle();
    };
    EXPECT_EQ(screen->tableController->sorting.kind, Column::Kind::id) << "no stored sort orders: by number, descending";
    tapTitle("Host");
    EXPECT_EQ(rows()[0], "#3 | c.test | /3");
    tapTitle("Host");
    EXPECT_EQ(rows()[0], "#2 | a.test | /1");
    tapTitle("URL");
    tapTitle("Status");
    tapTitle("URL");
    using Order = Column::SortOrder::Order;
    const auto orders = settings.sortOrders();
    ASSERT_EQ(orders.size(), 3u);
    EXPECT_EQ(orders[0].kind, Column::Kind::url);
    EXPECT_EQ(orders[0].order, Order::descending) << "another column starts descending";
    EXPECT_EQ(orders[1].kind, Column::Kind::statusCode);
    EXPECT_EQ(orders[2].kind, Column::Kind::host) << "moved to the front, never twice";
    EXPECT_EQ(rows()[0], "#3 | c.test | /3");
}

// Columns: toggles, Select All with the dragged widths, Reset with the default ones; stored columns this
// version cannot read stay in the setting.
TEST_F(HistoryScreenTest, ColumnsMenuAndResizesConfigureTheStoredColumns) {
    feed({request(UUID(), "a.test", "/a")});
    const auto stored = settings.preferences().object("columns");
    foundation::Array withFuture = *stored->get<foundation::Array>();
    withFuture.push_back(foundation::Value(foundation::Data{'b', 'a', 'd'}));
    settings.preferences().setObject("columns", foundation::Value(withFuture));

    auto& header = *dynamic_cast<ColumnTableHeader*>(table().headerView(0));
    auto handle = header.columnViews[1]->arrangedSubviews().back();
    ui::userLongPress(*handle, {10, 20}, {{70, 20}});
    auto widthOf = [this](Column::Kind kind) {
        for (const Column& column : settings.columns())
            if (column.kind == kind) return column.width;
        return -1.0;
    };
    EXPECT_EQ(widthOf(Column::Kind::host), 200);

    auto menu = barItem("Columns").userTap();
    ASSERT_TRUE(menu);
    EXPECT_EQ(ui::menuEntries(*menu).size(), 18u) << "sixteen columns, Select All, Reset All Columns";
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Host"}));
    settle();
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | /a"});
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Select All"}));
    settle();
    EXPECT_EQ(screen->tableController->columns.size(), 16u);
    EXPECT_EQ(widthOf(Column::Kind::host), 200) << "Select All keeps dragged widths";
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Reset All Columns"}));
    settle();
    EXPECT_EQ(widthOf(Column::Kind::host), 140);
    const auto after = settings.preferences().object("columns");
    const auto& items = *after->get<foundation::Array>();
    EXPECT_EQ(items.back(), foundation::Value(foundation::Data{'b', 'a', 'd'})) << "kept as it was";
    EXPECT_EQ(items.size(), 17u);
}

TEST_F(HistoryScreenTest, ThePaneShowsTheSelectedExchangeAndCollapses) {
    const UUID a;
    feed({request(a, "a.test", "/a"), response(a, 200, HTTP::Body::inlineData({'{', '}'}, Family::json))});
    tapRow(0);
    EXPECT_EQ(shownURI(), "/a");
    EXPECT_EQ(screen->transactionController->responseController->optionsView->label->text(), "2 bytes");
    auto pane = screen->items[1].view;
    barItem("Toggle Messages").userTap();
    EXPECT_TRUE(pane->isHidden);
    EXPECT_TRUE(settings.messagesIsCollapsed());
    barItem("Toggle Messages").userTap();
    EXPECT_FALSE(pane->isHidden);
}

TEST_F(HistoryScreenTest, TheSwitchWithoutAConfigurationOpensTheInstallGuide) {
    // A fresh manager of another suite knows no configuration.
    ne::TunnelProviderManager::setPreferencesFile(directory / "other.json");
    auto manager = TunnelManager::make(settings, document, false);
    settle();
    auto guideless = std::make_shared<HistoryStackController>(document, manager, capture->entryStore(), capture->cookieJar(),
                                                              capture->logStore(), settings);
    show(std::make_shared<ui::NavigationController>(guideless));
    settle();
    guideless->proxyItem->toggle->userToggle();
    settle();
    EXPECT_FALSE(guideless->proxyItem->toggle->isOn());
    auto* navigation = dynamic_cast<ui::NavigationController*>(guideless->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<InstallProxyController*>(navigation->topViewController()), nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);
}

// A start that fails before the tunnel moves posts no status: the switch the user turned on goes back to the
// state the tunnel is in.
TEST_F(HistoryScreenTest, AfterAFailedStartTheSwitchShowsTheTunnelsRealState) {
    disconnectTunnel();
    ASSERT_FALSE(screen->proxyItem->toggle->isOn());
    // Saving the configuration fails: its folder is a file.
    std::ofstream(directory / "blocked") << "";
    ne::TunnelProviderManager::setPreferencesFile(directory / "blocked" / "vpn.json");
    screen->proxyItem->toggle->userToggle();
    settle();
    EXPECT_FALSE(screen->proxyItem->toggle->isOn());
    EXPECT_TRUE(screen->proxyItem->toggle->isEnabled);
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error");
}

TEST_F(HistoryScreenTest, TheSwitchFollowsTheTunnelAndIgnoresOtherObjects) {
    EXPECT_TRUE(screen->proxyItem->toggle->isOn());
    const auto statusObjects = screen->proxyItem->status;
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<std::string>("other"));
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus));
    EXPECT_EQ(screen->proxyItem->status, statusObjects) << "objects of another type, or none, change nothing";
    EXPECT_EQ(screen->proxyItem->subtitle, "Console");
    disconnectTunnel();
    EXPECT_FALSE(screen->proxyItem->toggle->isOn());
}

TEST_F(HistoryScreenTest, TheConsoleFindsTheNearestExchangeAndEmptiesTheLog) {
    HTTP::Metrics early, late;
    early.requestStartDate = foundation::Date{1000};
    late.requestStartDate = foundation::Date{5000};
    std::vector<Events::Proxy> events;
    for (int i = 0; i < 40; ++i) {
        auto event = request(UUID(), "h.test", "/" + std::to_string(i));
        std::get<Event::Request>(event.value).metrics = i == 3 ? late : early;
        events.push_back(event);
    }
    LogItem item;
    item.date = foundation::Date{4900};
    events.push_back({Event::Log{item}});
    feed(events);
    screen->proxyItem->button->userTap();
    settle();
    auto* console = presentedAs<ConsoleController>();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(console->tableView().numberOfRowsInSection(0), 1);
    console->tableView().userTapRow({0, 0});
    settle();
    EXPECT_EQ(table().lastScrolledRow(), (ui::IndexPath{0, 36})) << "#4, the fourth of forty newest first";
    console->navigationItem().rightBarButtonItems.back()->userTap();
    settle();
    EXPECT_EQ(screen->proxyItem->subtitle, "Console");
    EXPECT_EQ(console->tableView().numberOfRowsInSection(0), 0);
}

// The tunnel may report a log item twice: the console lists it once instead of failing on the repeated row.
TEST_F(HistoryScreenTest, ALogItemReportedTwiceIsListedOnce) {
    LogItem item;
    item.level = LogLevel::error;
    feed({{Event::Log{item}}, {Event::Log{item}}});
    screen->proxyItem->button->userTap();
    settle();
    auto* console = presentedAs<ConsoleController>();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->tableView().numberOfRowsInSection(0), 1);
    feed({{Event::Log{item}}});
    EXPECT_EQ(console->tableView().numberOfRowsInSection(0), 1);
    EXPECT_EQ(screen->proxyItem->subtitle, "Console (1)");
}

TEST_F(HistoryScreenTest, SettingsMatchRulesAndCookieJarOpenAsPageSheets) {
    barItem("Settings").userTap();
    settle();
    EXPECT_NE(presentedAs<SettingsController>(), nullptr);
    // The bar lies behind the sheet, out of reach until the sheet is swiped away.
    barItem("Match and Replace").userTap();
    settle();
    EXPECT_NE(presentedAs<SettingsController>(), nullptr);
    ASSERT_TRUE(ui::userDismissSheet(*window->presentationChain().back()));
    settle();
    barItem("Match and Replace").userTap();
    settle();
    EXPECT_NE(presentedAs<RewritesController>(), nullptr);
    ASSERT_TRUE(ui::userDismissSheet(*window->presentationChain().back()));
    settle();
    barItem("Cookie Jar").userTap();
    settle();
    EXPECT_NE(presentedAs<CookieJarController>(), nullptr);
    ASSERT_TRUE(ui::userDismissSheet(*window->presentationChain().back()));
    settle();
    barItem("Close").userTap();
    settle();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(presented(), nullptr);
}

}  // namespace
}  // namespace tarn
