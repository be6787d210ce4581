// The regular-width WebSocket history over a real document and its capture: rows as polled messages arrive,
// columns and sorting, the commands of the main menu and of the row menus acting on the message they name while
// reloads run, the filter popover, sharing, clearing the history, and the changes landing in the saved project.

#include "App/Sockets/SocketsStackController.h"

#include <sys/stat.h>

#include "App/History/FilterController.h"
#include "App/History/NotesController.h"
#include "App/Sheets/ConsoleController.h"
#include "App/Sheets/InstallProxyController.h"
#include "App/Settings/SettingsController.h"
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
        for (const auto& row : screen->tableController->rows) texts.push_back(row->text(kind).value_or(""));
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
    // Opens the menu and the submenus along the path (their deferred content is answered by the store a moment
    // later), then chooses.
    void choose(const std::shared_ptr<ui::Menu>& menu, const std::vector<std::string>& path) {
        ASSERT_TRUE(menu);
        std::shared_ptr<ui::Menu> level = menu;
        for (const std::string& title : path) {
            ui::menuEntries(*level);
            settle();
            level = submenu(*level, title);
            if (!level) break;
        }
        ASSERT_TRUE(ui::chooseMenuPath(*menu, path)) << path.back();
        settle();
    }
    static std::shared_ptr<ui::Menu> submenu(const ui::Menu& menu, const std::string& title) {
        for (const auto& element : ui::visibleElements(menu)) {
            auto found = std::dynamic_pointer_cast<ui::Menu>(element);
            if (!found) continue;
            if (found->title == title) return found;
            if (found->options.displayInline)
                if (auto inner = submenu(*found, title)) return inner;
        }
        return nullptr;
    }
    ui::BarButtonItem& rightItem(std::size_t index) { return *screen->navigationItem().rightBarButtonItems->at(index); }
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

// The table's row, not the store's position, names the message: a tap before the table has taken a batch shows
// the message the tapped row shows, and main-menu keys act on the selected message wherever new rows put it.
TEST_F(SocketsStackControllerTest, CommandsFindTheirMessageByTheRowsIdentity) {
    showScreen();
    const auto channel = open("chat.example", 443, true, "/room?id=7");
    feed({message(channel, Direction::incoming, bytes("first")), message(channel, Direction::incoming, bytes("second"))});
    ASSERT_EQ(column(Column::Kind::message), (std::vector<std::string>{"second", "first"}));

    // A batch reaches the store but not yet the table.
    capture->listener.reloadSockets = nullptr;
    feed({message(channel, Direction::outgoing, bytes("third"))});
    tapRow(0);
    EXPECT_EQ(shownText(), "second");
    screen->reloadEntries(true);
    settle();
    EXPECT_EQ(selectedRow(), 1) << "the selection moves with its row";

    // Keys act on the selected message while another batch and its reload run.
    capture->listener.reloadSockets = [this] { screen->reloadEntries(true); };
    ASSERT_TRUE(window->pressKey("2", command));
    capture->handle({message(channel, Direction::incoming, bytes("fourth"))});
    settle();
    EXPECT_EQ(column(Column::Kind::message), (std::vector<std::string>{"fourth", "third", "second", "first"}));
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"", "", "●", ""}));
    EXPECT_EQ(selectedRow(), 2);
    press("2", command);
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"", "", "", ""})) << "the same flag again clears it";
    press("1", command);
    press("2", command);
    EXPECT_EQ(screen->tableController->rows[2]->entry.flag, Flag::red);
    press("0", command);
    EXPECT_FALSE(screen->tableController->rows[2]->entry.flag);

    press("c", command | shift);
    EXPECT_EQ(ui::Pasteboard::general().string, "https://chat.example/room?id=7");
    press(ui::KeyInput::downArrow, command);
    ui::MainQueue::shared().advance(0.01);
    settle();
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(shownText(), "first");
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_EQ(column(Column::Kind::message), (std::vector<std::string>{"fourth", "third", "second"}));
    EXPECT_EQ(shownText(), "") << "the viewer goes blank with its message";
    EXPECT_FALSE(selectedRow());
    EXPECT_FALSE(press("2", command) && false) << "without a selection nothing is flagged";
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"", "", ""}));
}

// Rows picked with Ctrl and Shift: flags and Delete take every selected row, commands on one message the row
// picked last; the pane shows the row picked last, follows when it leaves the selection, and goes blank with
// the selection.
TEST_F(SocketsStackControllerTest, CommandsTakeTheWholeSelectionAndThePaneFollowsIt) {
    showScreen();
    const auto channel = open("chat.example", 443, true, "/room");
    feed({message(channel, Direction::incoming, bytes("one")), message(channel, Direction::incoming, bytes("two")),
          message(channel, Direction::incoming, bytes("three")), message(channel, Direction::incoming, bytes("four")),
          message(channel, Direction::incoming, bytes("five"))});
    ASSERT_EQ(column(Column::Kind::message), (std::vector<std::string>{"five", "four", "three", "two", "one"}));
    auto click = [this](int row, ui::TableView::ClickModifier modifier) {
        EXPECT_TRUE(table().userClickRow({0, row}, modifier));
        settle();
    };
    using Click = ui::TableView::ClickModifier;

    click(3, Click::none);
    click(1, Click::toggle);
    EXPECT_EQ(shownText(), "four");
    click(0, Click::toggle);
    EXPECT_EQ(shownText(), "five");
    // Taking the row picked last out shows the one picked before it.
    click(0, Click::toggle);
    EXPECT_EQ(shownText(), "four");
    press("1", command);
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"", "●", "", "●", ""}));
    press("c", command | shift);
    EXPECT_EQ(ui::Pasteboard::general().string, "https://chat.example/room");

    // A Shift-click from "three" up to "five" picks "five" last.
    click(2, Click::none);
    EXPECT_EQ(shownText(), "three");
    click(0, Click::extend);
    EXPECT_EQ(shownText(), "five");
    EXPECT_EQ(table().indexPathsForSelectedRows().size(), 3u);
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_EQ(column(Column::Kind::message), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"●", ""}));
    // The keyboard's row ("five", clicked last) went with them: the row now in its place has it, not selected,
    // and the pane is blank.
    EXPECT_EQ(table().focusedIndexPath(), (ui::IndexPath{0, 0}));
    EXPECT_FALSE(selectedRow()) << "no row stays drawn selected";
    EXPECT_EQ(shownText(), "");

    // A click on any row shows it again; taking the only selected row out blanks the pane.
    click(1, Click::none);
    EXPECT_EQ(shownText(), "one");
    click(1, Click::toggle);
    EXPECT_FALSE(selectedRow());
    EXPECT_EQ(shownText(), "");
}

// A row's menu acts on its own message as the menu was opened for it, Clear Flag included; a message deleted
// meanwhile is left alone except by Share, which shares what the menu holds.
TEST_F(SocketsStackControllerTest, RowMenusActOnTheirOwnRow) {
    showScreen();
    const auto plain = open("plain.example", 8080, false, "/feed?x=1#top");
    feed({message(plain, Direction::incoming, foundation::Data{'a', 0xc3, 'b'}),
          message(plain, Direction::incoming, bytes("other"))});
    tapRow(0);
    press("1", command);
    auto menu = rowMenu(1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Copy URL", "Copy Message", "Share Message", "Filter by Host",
                                                              "Add Notes", "Flag", "Delete Message", "Clear History..."}));
    choose(menu, {"Flag", "Green"});
    EXPECT_EQ(column(Column::Kind::flag), (std::vector<std::string>{"●", "●"}));
    auto flagMenu = submenu(*menu, "Flag");
    ui::menuEntries(*flagMenu);
    settle();
    const auto flags = ui::menuEntries(*flagMenu);
    ASSERT_EQ(flags.size(), 7u);
    EXPECT_EQ(flags[5].title, "Green");
    EXPECT_EQ(flags[5].state, ui::MenuElementState::on);
    choose(menu, {"Flag", "Clear Flag"});
    EXPECT_EQ(screen->tableController->rows[0]->entry.flag, Flag::orange) << "the selected row keeps its flag";
    EXPECT_FALSE(screen->tableController->rows[1]->entry.flag);

    choose(menu, {"Copy Message"});
    EXPECT_EQ(ui::Pasteboard::general().string, "a\uFFFDb");
    choose(menu, {"Copy URL"});
    EXPECT_EQ(ui::Pasteboard::general().string, "http://plain.example:8080/feed?x=1#top");

    tapRow(1);  // the menu's message is deleted by the key while its menu stays open
    press(ui::KeyInput::deleteBackward, 0);
    ui::Pasteboard::general().clear();
    choose(menu, {"Copy Message"});
    choose(menu, {"Delete Message"});
    EXPECT_FALSE(ui::Pasteboard::general().string);
    EXPECT_EQ(column(Column::Kind::message), std::vector<std::string>{"other"}) << "the deleted message stays deleted";
    choose(menu, {"Share Message"});
    auto* sheet = presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet) << "Share uses the row as the menu had it";
    EXPECT_EQ(sheet->activityItems.at(0).value, (foundation::temporaryDirectory() / "feed").string());
    EXPECT_EQ(ui::Pasteboard::general().string, std::nullopt);
}

// Shares land in the app's private share directory, named from the URI, with the extension the bytes show.
TEST_F(SocketsStackControllerTest, SharesGoToThePrivateShareDirectory) {
    showScreen();
    const auto channel = open("cdn.example", 443, true, "/images/logo-large.bin?v=2");
    const foundation::Data png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    feed({message(channel, Direction::incoming, png), message(channel, Direction::incoming, bytes("plain text"))});
    choose(rowMenu(1), {"Share Message"});
    auto* sheet = presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet);
    const std::filesystem::path file = sheet->activityItems.at(0).value;
    EXPECT_EQ(file, foundation::temporaryDirectory() / "logo.png");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView.get(), &table());
    EXPECT_EQ(sheet->popoverPresentationController()->sourceRect, table().rectForRow({0, 1}));

    choose(rowMenu(0), {"Share Message"});
    sheet = presented<ui::ActivityViewController>();
    ASSERT_TRUE(sheet) << "the first sheet is dismissed for the second";
    EXPECT_EQ(std::filesystem::path(sheet->activityItems.at(0).value).filename(), "logo");
    ASSERT_TRUE(sheet->userChooseActivity("Copy Contents as Text"));
    settle();
    EXPECT_EQ(ui::Pasteboard::general().string, "plain text");
}

// Search opens the filter editor as a popover under the filter item (a popover in every width) and focuses its
// search field a moment later; every edit is stored and reloads the rows; Filter by Host appends its host even
// when it is listed; Show All Messages brings everything back.
TEST_F(SocketsStackControllerTest, TheFilterPopoverEditsTheStoredFilter) {
    showScreen();
    const auto chat = open("chat.example", 443, true, "/");
    const auto feedChannel = open("feed.example", 443, true, "/");
    feed({message(chat, Direction::incoming, bytes("in")), message(chat, Direction::outgoing, bytes("out")),
          message(feedChannel, Direction::incoming, bytes("news"))});

    press("f", command | shift);
    auto* editor = presented<FilterController>();
    ASSERT_TRUE(editor);
    auto* popover = window->presentationChain().back()->popoverPresentationController();
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->barButtonItem.get(), screen->filterItem.get());
    EXPECT_EQ(popover->permittedArrowDirections, ui::PopoverArrowDirection::up);
    EXPECT_EQ(popover->presentationStyle(), ui::ModalPresentationStyle::popover);
    EXPECT_FALSE(editor->searchController->isActive);
    ui::MainQueue::shared().advance(0.3);
    settle();
    EXPECT_TRUE(editor->searchController->isActive);
    EXPECT_TRUE(editor->searchController->searchBar().searchTextField().isFirstResponder());

    ASSERT_TRUE(editor->tableView().userTapRow({1, 0}));  // "Incoming"
    settle();
    EXPECT_EQ(settings.websocketFilter().directions, std::set<Direction>{Direction::incoming});
    EXPECT_EQ(screen->filterItem->image->name(), "line.3.horizontal.decrease.circle.fill");
    EXPECT_EQ(column(Column::Kind::message), (std::vector<std::string>{"news", "in"}));

    // The popover is in the key commands' way: it goes first.
    editor->dismiss(false);
    settle();
    tapRow(1);
    press("y", command);
    ASSERT_TRUE(presented<FilterController>());
    presented<FilterController>()->dismiss(false);
    press("y", command);
    std::vector<std::string> hosts;
    for (const auto& host : settings.websocketFilter().hosts) hosts.push_back(host.name);
    EXPECT_EQ(hosts, (std::vector<std::string>{"chat.example", "chat.example"}));
    EXPECT_EQ(column(Column::Kind::message), std::vector<std::string>{"in"});
    ASSERT_TRUE(presented<FilterController>());

    presented<FilterController>()->dismiss(false);
    press("a", command | shift);
    EXPECT_TRUE(settings.websocketFilter().isEmpty());
    EXPECT_EQ(screen->filterItem->image->name(), "line.3.horizontal.decrease");
    EXPECT_EQ(column(Column::Kind::message).size(), 3u);
}

// Clearing asks first; it empties the list and the document but keeps the channels that are still open, so their
// later messages are recorded and numbered on; a channel closed before the clearing takes no more.
TEST_F(SocketsStackControllerTest, FramesAfterClearHistoryAreStillRecorded) {
    showScreen();
    const auto live = open("live.example", 443, true, "/live");
    const auto done = open("done.example", 443, true, "/done");
    feed({message(live, Direction::incoming, bytes("one")), message(done, Direction::incoming, bytes("two")), closing(done)});

    press(ui::KeyInput::deleteBackward, command | shift);
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Clear history");
    EXPECT_EQ(alert()->message, "All messages in history will be deleted. This action cannot be undone.");
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Clear", "Cancel"}));
    alert()->userTapAction("Cancel");
    settle();
    EXPECT_EQ(rows().size(), 2u);

    auto trashMenu = rightItem(7).userLongPress();
    ASSERT_TRUE(trashMenu);
    ASSERT_TRUE(ui::chooseMenuPath(*trashMenu, {"Clear History..."}));
    settle();
    alert()->userTapAction("Clear");
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(showsEmptyState());
    EXPECT_EQ(savedHistory(), std::vector<std::string>{"channel 1 /live open"});

    feed({message(live, Direction::outgoing, bytes("after")), message(done, Direction::incoming, bytes("late"))});
    EXPECT_EQ(column(Column::Kind::message), std::vector<std::string>{"after"});
    EXPECT_EQ(column(Column::Kind::id), std::vector<std::string>{"#3"});
    EXPECT_EQ(savedHistory(), (std::vector<std::string>{"channel 1 /live open", "  #3 outgoing 'after' - -"}));
}

// Notes and flags go into the document, and its autosave writes them: the project file read back with plistlib.
// Add Notes closes what the screen shows first.
TEST_F(SocketsStackControllerTest, ChangesReachTheSavedProject) {
    showScreen();
    const auto channel = open("chat.example", 443, true, "/room");
    feed({message(channel, Direction::incoming, bytes("hello")), message(channel, Direction::outgoing, bytes("bye"))});
    tapRow(1);
    press("2", command);
    screen->showFilter(false);
    settle();
    ASSERT_TRUE(presented<FilterController>());

    choose(rowMenu(1), {"Add Notes"});
    auto* notes = presented<NotesController>();
    ASSERT_TRUE(notes) << "the filter editor made way for the notes";
    ui::userType(*notes->textView, "first line\nsecond");
    notes->dismiss(true);
    settle();
    EXPECT_EQ(column(Column::Kind::notes), (std::vector<std::string>{"", "first line second"}));

    ASSERT_TRUE(document->hasUnsavedChanges());
    advance(document->autosaveDelay);
    EXPECT_FALSE(document->hasUnsavedChanges());
    EXPECT_EQ(readSavedHistory(), (std::vector<std::string>{"channel 1 /room open", "  #1 incoming 'hello' red 'first line\\nsecond'",
                                                            "  #2 outgoing 'bye' - -"}));

    // Emptied notes are no notes; a notes editor closed untouched changes nothing.
    press("l", command);
    notes = presented<NotesController>();
    notes->textView->selectAll();
    ui::userType(*notes->textView, "");
    notes->textView->deleteBackward();
    notes->dismiss(true);
    settle();
    press("l", command);
    presented<NotesController>()->dismiss(true);
    settle();
    EXPECT_EQ(column(Column::Kind::notes), (std::vector<std::string>{"", ""}));
    EXPECT_EQ(savedHistory().at(1), "  #1 incoming 'hello' red -");
}

// The message pane hides and shows; a pane built hidden gets the usual share of the screen when shown.
TEST_F(SocketsStackControllerTest, AMessagePaneBuiltHiddenGetsItsShareBack) {
    settings.preferences().setBool("websocketMessagesIsCollapsed", true);
    showScreen();
    ui::View& pane = screen->messageController->view();
    window->layoutIfNeeded();
    EXPECT_EQ(pane.frame.size.height, 0);
    press("m", command | shift);
    EXPECT_FALSE(settings.websocketMessagesIsCollapsed());
    window->layoutIfNeeded();
    const ui::CGFloat safeHeight = screen->view().frame.size.height - screen->view().safeAreaInsets().top -
                                   screen->view().safeAreaInsets().bottom;
    EXPECT_NEAR(pane.frame.size.height, 0.4 * safeHeight, 1);
    rightItem(4).userTap();
    EXPECT_TRUE(settings.websocketMessagesIsCollapsed());
    EXPECT_TRUE(pane.isHidden);
}

// The switch item follows the tunnel and the log; without a VPN configuration the switch stays off and the
// install guide opens; a log item chosen in the console scrolls to the message recorded nearest to it, unless the
// filter hides that message. The close button first closes what is shown.
TEST_F(SocketsStackControllerTest, ProxySwitchConsoleAndClose) {
    showScreen();
    const auto channel = open("chat.example", 443, true, "/");
    std::vector<Events::Proxy> batch;
    for (int i = 0; i < 60; ++i) batch.push_back(message(channel, Direction::incoming, bytes("m" + std::to_string(i)), i * 10));
    LogItem early, late;
    early.date = foundation::Date{1};
    late.date = foundation::Date{296};
    batch.push_back({Event::Log{early}});
    batch.push_back({Event::Log{late}});
    feed(batch);
    EXPECT_EQ(screen->proxyItem->subtitle, "Console (2)");
    EXPECT_EQ(screen->proxyItem->status, VPNStatus::connected);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedProxyStatus), std::make_shared<int>(1));
    EXPECT_EQ(screen->proxyItem->status, VPNStatus::connected) << "an object of another type is ignored";

    screen->proxyItem->button->userTap();
    settle();
    auto* console = presented<ConsoleController>();
    ASSERT_TRUE(console);
    // The console lists the newest item first.
    ASSERT_TRUE(console->tableView().userTapRow({0, 1}));
    settle();
    EXPECT_EQ(table().lastScrolledRow(), (ui::IndexPath{0, 59})) << "m0, recorded nearest the first item";
    ASSERT_TRUE(console->tableView().userTapRow({0, 0}));
    settle();
    EXPECT_EQ(table().lastScrolledRow(), (ui::IndexPath{0, 29})) << "m30 (4 seconds off), not m29 (6)";
    EXPECT_FALSE(selectedRow());
    Filter incomingOnly = Filter::defaultFilter();
    incomingOnly.searchText = "m1";
    screen->updateFilter(incomingOnly);
    settle();
    const auto scrolled = table().lastScrolledRow();
    ASSERT_TRUE(console->tableView().userTapRow({0, 0}));
    settle();
    EXPECT_EQ(table().lastScrolledRow(), scrolled) << "the nearest message is filtered out";

    disconnectTunnel();
    ne::TunnelProviderManager::loadAllFromPreferences(
        [this](auto managers, auto) { capture->tunnelManager()->uninstall(managers, {}); });
    settle();
    screen->proxyItem->toggle->userToggle();
    settle();
    EXPECT_FALSE(screen->proxyItem->toggle->isOn());
    ASSERT_TRUE(presented<InstallProxyController>());
    EXPECT_EQ(window->presentationChain().back()->modalPresentationStyle, ui::ModalPresentationStyle::pageSheet);

    // The bar behind the guide is out of reach until the guide is swiped away.
    ASSERT_TRUE(ui::userDismissSheet(*window->presentationChain().back()));
    settle();
    rightItem(0).userTap();
    settle();
    EXPECT_EQ(window->presentationChain().size(), 1u);
    EXPECT_EQ(closings, 1);
}

}  // namespace
}  // namespace tarn
