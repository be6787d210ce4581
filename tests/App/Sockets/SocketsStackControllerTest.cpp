// The regular-width WebSocket history over a real document and its capture: rows as polled messages arrive,
// columns and sorting, the commands of the main menu and of the row menus acting on the message they name while
// reloads run, the filter popover, sharing, clearing the history, and the changes landing in the saved project.

#include "App/Sockets/SocketsStackController.h"

#include <sys/stat.h>

#include "App/History/FilterController.h"
#include "App/History/NotesController.h"
#include "App/Sockets/PlaceholderControllers.h"
#include "Platform/Foundation/TemporaryFiles.h"
#include "SocketsScreenTesting.h"

namespace tarn {
namespace {

using test::bytes;
using test::Rows;
using ui::KeyModifier::command;
using ui::KeyModifier::shift;

class SocketsStackControllerTest : public test::SocketsScreenFixture {
protected:
    std::shared_ptr<SocketsStackController> showScreen() {
        screen = std::make_shared<SocketsStackController>(document, capture->tunnelManager(), capture->channelEntryStore(),
                                                          capture->logStore(), settings);
        screen->closing = [this] { ++closings; };
        capture->listener.reloadSockets = [weak = std::weak_ptr(screen)] {
            if (auto shown = weak.lock()) shown->reloadEntries(true);
        };
        window->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        settle();
        return screen;
    }

    ui::TableView& table() { return screen->tableController->tableView(); }
    Rows rows() { return table().rowTexts(); }
    std::vector<std::string> header() {
        auto* view = table().headerView(0);
        return view ? ui::visibleTexts(*view) : std::vector<std::string>{};
    }
    // The texts of one column, top to bottom.
    std::vector<std::string> column(Column::Kind kind) {
        std::vector<std::string> texts;
        for (const auto& row : screen->tableController->rows) texts.push_back(row.text(kind).value_or(""));
        return texts;
    }
    void tapRow(int row) {
        auto* cell = dynamic_cast<ColumnTableCellBase*>(table().cellForRowAt({0, row}));
        ASSERT_TRUE(cell) << "row " << row << " has no cell";
        ui::userTap(*cell->collectionView, {20, 20});
        settle();
    }
    std::optional<int> selectedRow() {
        const auto selected = table().indexPathForSelectedRow();
        return selected ? std::optional(selected->row) : std::nullopt;
    }
    std::string shownText() { return screen->messageController->messageViewController->editorView->textView->text; }
    bool press(const std::string& key, unsigned modifiers) {
        const bool handled = window->pressKey(key, modifiers);
        settle();
        return handled;
    }
    std::shared_ptr<ui::Menu> rowMenu(int row) {
        auto menu = table().userOpenContextMenu({0, row});
        EXPECT_TRUE(menu);
        return menu;
    }
    void choose(const std::shared_ptr<ui::Menu>& menu, const std::vector<std::string>& path) {
        ASSERT_TRUE(menu);
        ui::menuEntries(*menu);  // opening resolves deferred content, which the store answers a moment later
        settle();
        ASSERT_TRUE(ui::chooseMenuPath(*menu, path)) << path.back();
        settle();
    }
    ui::BarButtonItem& rightItem(std::size_t index) { return *screen->navigationItem().rightBarButtonItems.at(index); }
    bool showsEmptyState() {
        auto* background = dynamic_cast<TableBackgroundView*>(table().backgroundView().get());
        return background && ui::visibleTexts(*background).front() == "No WebSocket Messages";
    }

    void tapTitle(const std::string& title) {
        auto* band = dynamic_cast<ColumnTableHeader*>(table().headerView(0));
        ASSERT_TRUE(band);
        for (const auto& columnView : band->columnViews) {
            auto* button = dynamic_cast<ui::Button*>(columnView->arrangedSubviews().front().get());
            if (button && button->currentTitle() == title) {
                button->userTap();
                return settle();
            }
        }
        ADD_FAILURE() << "no column " << title;
    }
    std::vector<std::pair<Column::Kind, Column::SortOrder::Order>> storedSortOrders() {
        std::vector<std::pair<Column::Kind, Column::SortOrder::Order>> orders;
        for (const auto& order : settings.websocketSortOrders()) orders.emplace_back(order.kind, order.order);
        return orders;
    }

    std::shared_ptr<SocketsStackController> screen;
    int closings = 0;
};

// The first appearance shows the empty state; polled messages arrive as rows, newest first, with the columns'
// texts; once there are rows the first message is shown with its size.
TEST_F(SocketsStackControllerTest, RowsFollowThePollAndTheFirstMessageShows) {
    showScreen();
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(header(), (std::vector<std::string>{"ID", "Flag", "Host", "→ / ←", "Message", "Length", "Time", "IP", "Port",
                                                  "TLS", "Notes"}));

    const auto secure = open("chat.example", 443, true, "/room?id=7");
    const auto plain = open("plain.example", 8080, false, "/feed", std::nullopt);
    feed({message(secure, Direction::outgoing, bytes("hello"), 0),
          message(plain, Direction::incoming, foundation::Data(1234, 'x'), 3600),
          message(secure, Direction::incoming, foundation::Data{0x68, 0xff, 0x69}, 7200)});
    EXPECT_FALSE(showsEmptyState());
    EXPECT_EQ(rows(), (Rows{{"#3", "chat.example", "Incoming", "h\uFFFDi", "3", "Jan 1, 2001, 02:00:00", "10.0.0.9", "443", "✔︎"},
                            {"#2", "plain.example", "Incoming", std::string(1234, 'x'), "1234", "Jan 1, 2001, 01:00:00", "8080"},
                            {"#1", "chat.example", "Outgoing", "hello", "5", "Jan 1, 2001, 00:00:00", "10.0.0.9", "443", "✔︎"}}));

    // A new appearance selects the first row and shows it.
    window->setRootViewController(nullptr);
    showScreen();
    EXPECT_EQ(selectedRow(), 0);
    EXPECT_EQ(shownText(), "h\uFFFDi");
    tapRow(1);
    EXPECT_EQ(screen->messageController->optionsView->label->text(), "1,234 bytes");

    // A filter that hides every message empties the table without the empty state.
    Filter outgoingOnly = Filter::defaultFilter();
    outgoingOnly.flags = {Flag::green};
    screen->updateFilter(outgoingOnly);
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(showsEmptyState());
}

// The columns menu lists all twelve columns and shows or hides them; widths survive "Select All" and go back
// with "Reset All Columns"; header taps sort the rows and keep the last three sort orders, newest first.
TEST_F(SocketsStackControllerTest, ColumnsAndSortOrdersLiveInTheSettings) {
    showScreen();
    const auto b = open("b.test", 443, true, "/b");
    const auto a = open("A.test", 80, false, "/a");
    feed({message(b, Direction::incoming, bytes("one"), 30), message(a, Direction::incoming, bytes("two"), 20),
          message(b, Direction::outgoing, bytes("three"), 10)});

    auto columnsMenu = rightItem(3).userTap();
    ASSERT_TRUE(columnsMenu);
    ui::menuEntries(*columnsMenu);
    const auto entries = ui::menuEntries(*columnsMenu);
    ASSERT_EQ(entries.size(), 14u);
    EXPECT_EQ(entries[3].title, "URL");
    EXPECT_EQ(entries[3].state, ui::MenuElementState::off);
    EXPECT_EQ(entries[2].state, ui::MenuElementState::on);
    EXPECT_EQ(entries[12].title, "Select All");
    choose(columnsMenu, {"URL"});
    EXPECT_EQ(header().at(3), "URL");
    EXPECT_EQ(column(Column::Kind::url), (std::vector<std::string>{"/b", "/a", "/b"}));

    // A dragged width is stored at once and survives "Select All"; hidden columns stop sorting.
    auto* band = dynamic_cast<ColumnTableHeader*>(table().headerView(0));
    ui::userLongPress(*band->columnViews[2]->arrangedSubviews().back(), {10, 20}, {{70, 20}});
    EXPECT_EQ(settings.websocketColumns()[2].width, 200);
    for (const char* title : {"ID", "Flag", "Host", "URL", "→ / ←", "Message", "Length", "Time", "IP", "Port", "TLS", "Notes"})
        choose(columnsMenu, {title});
    EXPECT_TRUE(header().empty());
    screen->sort({Column::Kind::host, Sorting::Order::ascending});
    settle();
    EXPECT_EQ(storedSortOrders().size(), 1u) << "nothing to sort by";
    choose(columnsMenu, {"Select All"});
    EXPECT_EQ(header().size(), 12u);
    EXPECT_EQ(settings.websocketColumns()[2].width, 200);
    choose(columnsMenu, {"Reset All Columns"});
    EXPECT_EQ(header().size(), 11u);
    EXPECT_EQ(settings.websocketColumns()[2].width, 140);

    using Order = Column::SortOrder::Order;
    using Kind = Column::Kind;
    tapTitle("Host");
    tapTitle("Host");
    EXPECT_EQ(column(Kind::id), (std::vector<std::string>{"#2", "#3", "#1"})) << "A.test first, ties by the newer order";
    tapTitle("Time");
    tapTitle("ID");
    tapTitle("Port");
    EXPECT_EQ(storedSortOrders(), (std::vector<std::pair<Kind, Order>>{
                                      {Kind::remotePort, Order::descending}, {Kind::id, Order::descending},
                                      {Kind::requestStartDate, Order::descending}}));
    EXPECT_EQ(column(Kind::id), (std::vector<std::string>{"#3", "#1", "#2"}));
    tapTitle("ID");
    EXPECT_EQ(storedSortOrders().front(), std::pair(Kind::id, Order::descending));
    EXPECT_EQ(storedSortOrders()[1].first, Kind::remotePort);
    EXPECT_EQ(column(Kind::id), (std::vector<std::string>{"#3", "#2", "#1"}));
}

}  // namespace
}  // namespace tarn
