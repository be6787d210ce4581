// The compact-width WebSocket history over a real document and its capture: rows in both styles, the detail
// sheet stepping through the rows as the list shows them, swipes and row menus, the editing mode, its sheets
// and the proxy switch.

#include "App/Sockets/SocketsController.h"

#include "App/History/FilterController.h"
#include "App/Sockets/ChannelEntryCells.h"
#include "App/Sheets/ConsoleController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Settings/SettingsController.h"
#include "SocketsScreenTesting.h"

namespace tarn {
namespace {

using test::bytes;
using test::Rows;

class SocketsControllerTest : public test::SocketsScreenFixture {
protected:
    void SetUp() override {
        SocketsScreenFixture::SetUp();
        window->resize({390, 844});
    }

    std::shared_ptr<SocketsController> showList() {
        list = std::make_shared<SocketsController>(document, capture->tunnelManager(), capture->channelEntryStore(),
                                                   capture->logStore(), settings);
        list->closing = [this] { ++closings; };
        capture->listener.reloadSockets = [weak = std::weak_ptr(list)] {
            if (auto shown = weak.lock()) shown->reloadRows(true);
        };
        window->setRootViewController(std::make_shared<ui::NavigationController>(list));
        settle();
        return list;
    }
    // Three messages on two channels: rows "three" (#3), "two" (#2), "one" (#1).
    void feedThree() {
        const auto chat = open("chat.example", 443, true, "/chat?room=1");
        const auto plain = open("plain.example", 80, false, "/feed");
        feed({message(chat, Direction::outgoing, bytes("one"), 0), message(plain, Direction::incoming, bytes(""), 1),
              message(chat, Direction::incoming, bytes("three"), 2)});
    }

    ui::TableView& table() { return list->tableView(); }
    std::vector<std::string> messages() {
        std::vector<std::string> texts;
        for (const auto& row : list->dataSource().snapshot().itemIdentifiers()) texts.push_back(test::text(row->entry.message.data));
        return texts;
    }
    void tapRow(int row) {
        table().userTapRow({0, row});
        settle();
    }
    std::optional<int> selectedRow() {
        const auto selected = table().indexPathForSelectedRow();
        return selected ? std::optional(selected->row) : std::nullopt;
    }
    ChannelEntryController* detail() { return presented<ChannelEntryController>(); }
    std::vector<std::string> barTitles(const std::vector<std::shared_ptr<ui::BarButtonItem>>& items) {
        std::vector<std::string> titles;
        for (const auto& item : items)
            if (auto title = item->displayedTitle()) titles.push_back(*title);
        return titles;
    }
    void choose(const std::shared_ptr<ui::Menu>& menu, const std::vector<std::string>& path) {
        ASSERT_TRUE(menu);
        ASSERT_TRUE(ui::chooseMenuPath(*menu, path)) << path.back();
        settle();
    }

    std::shared_ptr<SocketsController> list;
    int closings = 0;
};

// Rows use the cell of the history style and the terminal font; a change of style redraws every row at once.
TEST_F(SocketsControllerTest, RowsFollowTheHistoryStyle) {
    showList();
    auto* empty = dynamic_cast<TableBackgroundView*>(table().backgroundView().get());
    ASSERT_TRUE(empty);
    EXPECT_EQ(ui::visibleTexts(*empty).front(), "No WebSocket Messages");
    feedThree();
    EXPECT_FALSE(table().backgroundView());
    EXPECT_EQ(messages(), (std::vector<std::string>{"three", "", "one"}));

    auto* terminal = dynamic_cast<TerminalChannelEntryCell*>(table().cellForRowAt({0, 0}));
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->messageLabel->font, ui::FontMetrics(ui::TextStyle::body).scaledFont(
                                                ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)));
    settings.setAppearanceSystemFont(false);
    settings.setAppearanceFont(EditorFont::jetbrainsMono);
    settings.setAppearanceHistoryStyle(HistoryStyle::compact);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    settle();
    auto* compact = dynamic_cast<CompactChannelEntryCell*>(table().cellForRowAt({0, 1}));
    ASSERT_TRUE(compact);
    EXPECT_EQ(compact->messageLabel->text(), " ");
    EXPECT_EQ(compact->directionLabel->text(), "←");

    settings.setAppearanceHistoryStyle(HistoryStyle::terminal);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    settle();
    terminal = dynamic_cast<TerminalChannelEntryCell*>(table().cellForRowAt({0, 2}));
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->hostLabel->font->family, "JetBrains Mono");
    EXPECT_EQ(terminal->directionLabel->text(), "→ Outgoing");
}

// The detail sheet shows the tapped row's message and steps to the rows above and below as the list shows them,
// also when the store has rows the list has not taken yet; a tap on the open row closes it.
TEST_F(SocketsControllerTest, TheDetailSheetStepsThroughTheRowsShown) {
    showList();
    feedThree();
    tapRow(1);
    ASSERT_TRUE(detail());
    EXPECT_EQ(detail()->title(), "Message #2");
    auto* sheet = window->presentationChain().back()->sheetPresentationController();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->currentDetent(), ui::SheetPresentationController::Detent::medium);
    EXPECT_EQ(table().contentInset->bottom, 422 - 50 - table().safeAreaInsets().bottom) << "the sheet's view under its bar";

    capture->listener.reloadSockets = nullptr;
    const auto late = open("late.example", 443, true, "/");
    feed({message(late, Direction::incoming, bytes("four"))});
    detail()->optionsView->backButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #3");
    EXPECT_EQ(selectedRow(), 0);
    detail()->optionsView->backButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #3") << "nothing above the first row shown";
    detail()->optionsView->nextButton->userTap();
    settle();
    detail()->optionsView->nextButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #1");
    detail()->optionsView->nextButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #1") << "nothing below the last row shown";

    // Presses faster than the store answers each move one row.
    detail()->optionsView->backButton->userTap();
    detail()->optionsView->backButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #3");
    EXPECT_EQ(selectedRow(), 0);
    detail()->optionsView->nextButton->userTap();
    detail()->optionsView->nextButton->userTap();
    settle();
    EXPECT_EQ(detail()->title(), "Message #1");

    tapRow(2);
    EXPECT_FALSE(detail()) << "the open row's tap closes its sheet";
    EXPECT_FALSE(list->messageState);
    EXPECT_FALSE(selectedRow());
    EXPECT_EQ(table().contentInset->bottom, 0);
}

// The detail's menu copies, shares and filters; its toggles switch the text view's settings; a new setting for
// binary bytes shows the message again.
TEST_F(SocketsControllerTest, TheDetailMenuCopiesSharesAndFilters) {
    showList();
    feedThree();
    tapRow(0);
    auto menu = detail()->navigationItem().rightBarButtonItems->at(1)->userTap();
    ASSERT_TRUE(menu);
    EXPECT_EQ(detail()->navigationItem().rightBarButtonItems->at(0)->systemItem, ui::BarButtonItem::SystemItem::close);
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    settle();
    EXPECT_FALSE(detail()) << "Escape closes the sheet like its Close item";
    tapRow(0);
    menu = detail()->navigationItem().rightBarButtonItems->at(1)->userTap();
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Copy URL", "Copy Message", "Share Message", "Filter by Host",
                                                              "Wrap Lines", "Show Line Numbers", "Show Invisibles"}));
    choose(menu, {"Copy URL"});
    EXPECT_EQ(ui::Pasteboard::general().string, "https://chat.example/chat?room=1");
    choose(menu, {"Copy Message"});
    EXPECT_EQ(ui::Pasteboard::general().string, "three");
    EXPECT_EQ(ui::menuEntries(*menu)[4].state, ui::MenuElementState::on);
    choose(menu, {"Wrap Lines"});
    EXPECT_FALSE(settings.appearanceWrapLines());
    EXPECT_EQ(ui::menuEntries(*menu)[4].state, ui::MenuElementState::off);

    choose(menu, {"Share Message"});
    auto* share = presented<ui::ActivityViewController>();
    ASSERT_TRUE(share) << "the share sheet replaces the detail";
    EXPECT_FALSE(list->messageState);
    share->userComplete(std::nullopt, false);
    settle();

    tapRow(0);
    choose(detail()->navigationItem().rightBarButtonItems->at(1)->userTap(), {"Filter by Host"});
    ASSERT_TRUE(presented<FilterController>());
    EXPECT_EQ(settings.websocketFilter().hosts.at(0).name, "chat.example");
    EXPECT_EQ(messages(), (std::vector<std::string>{"three", "one"}));
}

// The leading swipe applies the remembered flag, which every flag change sets and "Clear Flag" resets to orange;
// the trailing swipe and "Delete Message" remove their own row only, with no question.
TEST_F(SocketsControllerTest, SwipesAndRowMenusChangeTheirOwnRow) {
    showList();
    feedThree();
    auto flags = [this] {
        std::vector<std::string> marks;
        for (const auto& row : list->dataSource().snapshot().itemIdentifiers())
            marks.push_back(row->entry.flag ? std::string(rawValue(*row->entry.flag)) : "-");
        return marks;
    };
    auto swipe = table().userSwipeRow({0, 0}, true);
    ASSERT_TRUE(swipe);
    EXPECT_EQ(swipe->actions.at(0)->backgroundColor, ui::Color::systemOrange());
    EXPECT_EQ(table().userFullSwipeRow({0, 0}, true), true) << "the swipe closes at once";
    settle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"orange", "-", "-"}));
    table().userFullSwipeRow({0, 0}, true);
    settle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"-", "-", "-"}));

    auto menu = table().userOpenContextMenu({0, 1});
    choose(menu, {"Flag", "Red"});
    EXPECT_EQ(list->currentFlag, Flag::red);
    EXPECT_EQ(table().userSwipeRow({0, 2}, true)->actions.at(0)->backgroundColor, ui::Color::systemRed());
    table().userFullSwipeRow({0, 2}, true);
    settle();
    EXPECT_EQ(flags(), (std::vector<std::string>{"-", "red", "red"}));
    menu = table().userOpenContextMenu({0, 2});
    auto entries = ui::menuEntries(*menu);
    choose(menu, {"Flag", "Clear Flag"});
    EXPECT_EQ(list->currentFlag, Flag::orange);
    EXPECT_EQ(flags(), (std::vector<std::string>{"-", "red", "-"}));

    tapRow(0);
    detail()->dismiss(false);
    settle();
    table().selectRow(ui::IndexPath{0, 0}, false, ui::TableViewScrollPosition::none);
    table().userFullSwipeRow({0, 2}, false);
    settle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"three", ""}));
    choose(table().userOpenContextMenu({0, 1}), {"Delete Message"});
    EXPECT_EQ(messages(), std::vector<std::string>{"three"});
    EXPECT_EQ(document->project->websocketHistory().channels.size(), 2u) << "deleting keeps the channels";
}

// A two-finger selection enters editing (closing the detail sheet); the bar counts the selection, deletes it
// and stays, or adds the selected hosts to the filter once each, sorted, and leaves.
TEST_F(SocketsControllerTest, TheEditingModeDeletesOrFiltersTheSelection) {
    showList();
    feedThree();
    Filter filter = settings.websocketFilter();
    filter.hosts.push_back(EnabledItem{"plain.example", false});
    settings.setWebsocketFilter(filter);
    tapRow(0);
    ASSERT_TRUE(detail());

    ASSERT_TRUE(table().userMultipleSelectionPan({0, 0}, {0, 1}));
    settle();
    EXPECT_FALSE(detail());
    EXPECT_TRUE(list->isEditing());
    EXPECT_EQ(barTitles(list->navigationItem().leftBarButtonItems),
              (std::vector<std::string>{"Delete (2)", "Filter (2)", "Select All"}));
    list->selectAllItem->userTap();
    EXPECT_EQ(list->selectAllItem->title, "Deselect All");
    list->selectAllItem->userTap();
    EXPECT_EQ(list->deleteItem->title, "Delete");
    EXPECT_FALSE(list->deleteItem->isEnabled);

    table().userTapRow({0, 1});
    list->deleteItem->userTap();
    settle();
    EXPECT_EQ(messages(), (std::vector<std::string>{"three", "one"}));
    EXPECT_TRUE(list->isEditing());
    EXPECT_FALSE(list->deleteItem->isEnabled);
    EXPECT_FALSE(list->filterByHostItem->isEnabled);

    list->selectAllItem->userTap();
    list->filterByHostItem->userTap();
    settle();
    EXPECT_FALSE(list->isEditing());
    std::vector<std::string> hosts;
    for (const auto& host : settings.websocketFilter().hosts) hosts.push_back(host.name);
    EXPECT_EQ(hosts, (std::vector<std::string>{"plain.example", "chat.example"}));
    ASSERT_TRUE(presented<FilterController>());
    EXPECT_EQ(list->filterItem->image->name(), "line.3.horizontal.decrease.circle.fill");
}

// Select All on an empty list reads "Deselect All" at once (nothing of nothing is selected).
TEST_F(SocketsControllerTest, SelectAllOnAnEmptyList) {
    showList();
    list->didBeginMultipleSelectionInteractionAt(table(), {0, 0});
    list->selectAllItem->userTap();
    EXPECT_EQ(list->selectAllItem->title, "Deselect All");
}

// The filter item and the switch's title each close their own sheet when it is open; a log item chosen in the
// console scrolls to the nearest message; without a VPN configuration the switch stays off; the tab's second
// tap goes to the top and back.
TEST_F(SocketsControllerTest, SheetsSwitchAndScrolling) {
    showList();
    const auto channel = open("chat.example", 443, true, "/");
    std::vector<Events::Proxy> batch;
    for (int i = 0; i < 80; ++i) batch.push_back(message(channel, Direction::incoming, bytes("m" + std::to_string(i)), i));
    LogItem item;
    item.date = foundation::Date{10.4};
    batch.push_back({Event::Log{item}});
    feed(batch);

    list->filterItem->userTap();
    settle();
    ASSERT_TRUE(presented<FilterController>());
    list->filterItem->userTap();
    settle();
    EXPECT_FALSE(presented<FilterController>());

    EXPECT_EQ(list->proxyItem->subtitle, "Console (1)");
    list->proxyItem->button->userTap();
    settle();
    auto* console = presented<ConsoleController>();
    ASSERT_TRUE(console);
    console->tableView().userTapRow({0, 0});
    settle();
    EXPECT_EQ(table().lastScrolledRow(), (ui::IndexPath{0, 69})) << "m10";
    EXPECT_FALSE(selectedRow());
    list->proxyItem->button->userTap();
    settle();
    EXPECT_FALSE(presented<ConsoleController>());

    table().userScroll({0, 1500});
    const ui::CGFloat away = table().contentOffset().y;
    list->scrollToTop();
    settle();
    EXPECT_EQ(table().indexPathsForVisibleRows().front().row, 0);
    list->scrollToTop();
    settle();
    EXPECT_EQ(table().contentOffset().y, away);

    disconnectTunnel();
    ne::TunnelProviderManager::loadAllFromPreferences(
        [this](auto managers, auto) { capture->tunnelManager()->uninstall(managers, {}); });
    settle();
    list->proxyItem->toggle->userToggle();
    settle();
    EXPECT_FALSE(list->proxyItem->toggle->isOn());
    EXPECT_TRUE(presented<InstallProxyController>());
    // The bar behind the guide is out of reach until the guide is swiped away.
    ASSERT_TRUE(ui::userDismissSheet(*window->presentationChain().back()));
    settle();
    list->navigationItem().rightBarButtonItems->at(0)->userTap();
    settle();
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(window->presentationChain().size(), 1u);
}

}  // namespace
}  // namespace tarn
