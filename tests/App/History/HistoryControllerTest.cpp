// The compact-width history over a real document and capture: rows in both styles, the detail sheet with its
// lift and stepping, swipe actions, the row menu, editing mode, Edit Request and the proxy switch.
#include "App/History/HistoryController.h"

#include <gtest/gtest.h>

#include "App/Sheets/ConsoleController.h"
#include "App/Views/EntryCells.h"
#include "App/History/FilterController.h"
#include "App/Settings/OptionsController.h"
#include "App/Rewrites/RewriteController.h"
#include "App/Capture/RewriteList.h"
#include "App/Capture/ProjectEditors.h"
#include "CompactHistoryFixture.h"
#include "Platform/UI/Accessibility.h"

namespace tarn {
namespace {

using test::bytes;
using Selection = TransactionController::Selection;

std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

class HistoryControllerTest : public test::CompactHistoryFixture {
protected:
    // Three GETs, #1 to #3, to the hosts given.
    std::vector<foundation::UUID> feedThree(std::vector<std::string> hosts = {"a.test", "b.test", "a.test"}) {
        std::vector<foundation::UUID> uuids(3);
        std::vector<Events::Proxy> events;
        for (std::size_t i = 0; i < 3; ++i) events.push_back(request(uuids[i], hosts[i], "/" + std::to_string(i + 1)));
        feed(events);
        return uuids;
    }
    ui::CGFloat lift() { return table().contentInset->bottom; }
    ui::CGFloat expectedLift() {
        return detail()->view().frame.size.height - table().safeAreaInsets().bottom;
    }
    std::optional<int> selectedRow() {
        const auto selected = table().indexPathForSelectedRow();
        return selected ? std::optional(selected->row) : std::nullopt;
    }
    std::vector<std::string> editorTitles() {
        std::vector<std::string> titles;
        for (const Editor& editor : readableEditors(*document->project)) titles.push_back(editor.title);
        return titles;
    }
};

// Terminal rows by default in the editor font; a response redraws its row in place; the style setting redraws
// every row at once.
TEST_F(HistoryControllerTest, RowsFollowTheBatchesAndTheStyle) {
    auto* empty = dynamic_cast<TableBackgroundView*>(table().backgroundView().get());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(ui::visibleTexts(*empty), (std::vector<std::string>{"No Messages",
                                                                  "Record HTTP traffic to message history by enabling "
                                                                  "proxy and generating requests in your target app."}));
    const foundation::UUID first, second;
    feed({request(first, "a.test", "/one"), request(second, "b.test", "/two")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#2"}));
    EXPECT_EQ(table().backgroundView(), nullptr);
    auto* terminal = dynamic_cast<TerminalEntryCell*>(table().cellForRowAt({0, 0}));
    ASSERT_NE(terminal, nullptr);
    EXPECT_EQ(terminal->hostLabel().text(), "a.test");
    EXPECT_EQ(terminal->idLabel->font,
              ui::FontMetrics(ui::TextStyle::body).scaledFont(ui::Font::monospacedSystemFont(14, ui::FontWeight::regular)));

    // Rows are as tall as their lines: three of the terminal font, two in the compact style.
    const ui::CGFloat terminalHeight = table().rectForRow({0, 0}).size.height;
    EXPECT_GE(terminalHeight, 3 * terminal->idLabel->font->pointSize + 2 * 4);
    EXPECT_EQ(terminal->frame.size.height, terminalHeight);

    feed({response(first, 404)});
    EXPECT_EQ(table().cellForRowAt({0, 0}), terminal) << "redrawn in its own cell";
    EXPECT_EQ(terminal->statusLabel->text(), "404 NOT FOUND");

    settings.setAppearanceHistoryStyle(HistoryStyle::compact);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
    settle();
    auto* compact = dynamic_cast<CompactEntryCell*>(table().cellForRowAt({0, 1}));
    ASSERT_NE(compact, nullptr);
    EXPECT_EQ(compact->uriLabel->text(), "b.test/two");
    const ui::CGFloat compactHeight = table().rectForRow({0, 1}).size.height;
    EXPECT_GT(compactHeight, 44);
    EXPECT_LT(compactHeight, terminalHeight);
    EXPECT_EQ(table().rectForRow({0, 1}).minY(), table().rectForRow({0, 0}).maxY());

    // A filter that hides every entry leaves the table empty, without the empty state.
    Filter filter;
    filter.hosts = {{"none.test", true}};
    screen->applyFilter(filter);
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(table().backgroundView(), nullptr);
}

// A tap opens the sheet, the table is lifted by the sheet's height at every detent, back and next step through
// the list and stop at its ends, and a second tap on the selected row closes the sheet.
TEST_F(HistoryControllerTest, TheDetailSheetLiftsTheTableStepsAndCloses) {
    const auto uuids = feedThree();
    tapRow(1);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->transaction->request.uri, "/2");
    EXPECT_EQ(shownText(*detail()).substr(0, 15), "GET /2 HTTP/1.1");
    EXPECT_GT(lift(), 0);
    EXPECT_EQ(lift(), expectedLift());
    EXPECT_EQ(table().verticalScrollIndicatorInsets.bottom, lift());
    const ui::CGFloat medium = lift();
    auto* sheet = dynamic_cast<ui::NavigationController*>(presented())->sheetPresentationController();
    ASSERT_TRUE(sheet->userSelectDetent(ui::SheetPresentationController::Detent::large));
    settle();
    EXPECT_GT(lift(), medium);
    EXPECT_EQ(lift(), expectedLift());
    ASSERT_TRUE(sheet->userSelectDetent(ui::SheetPresentationController::Detent::medium));
    EXPECT_EQ(lift(), medium);

    struct Step {
        const char* name;
        bool next;
        const char* uri;
        int row;
    };
    const Step steps[] = {{"next", true, "/3", 2}, {"next at the end", true, "/3", 2}, {"back", false, "/2", 1},
                          {"back", false, "/1", 0}, {"back at the start", false, "/1", 0}};
    TransactionController* sheetScreen = detail();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ui::Button& button = step.next ? *sheetScreen->optionsView->nextButton : *sheetScreen->optionsView->backButton;
        EXPECT_FALSE(button.isHidden);
        button.userTap();
        settle();
        EXPECT_EQ(detail(), sheetScreen) << "the open sheet is reused";
        EXPECT_EQ(sheetScreen->transaction->request.uri, step.uri);
        EXPECT_EQ(selectedRow(), step.row);
    }

    tapRow(0);
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(lift(), 0);
    EXPECT_EQ(selectedRow(), std::nullopt);
    EXPECT_FALSE(screen->messageState);
    (void)uuids;
}

// Presses of previous or next that come faster than the store answers each move one row: the second does not
// step again from the row the sheet still shows.
TEST_F(HistoryControllerTest, PressesFasterThanTheStoreAnswersEachMoveOneRow) {
    feedThree();
    tapRow(0);
    ASSERT_NE(detail(), nullptr);
    TransactionController* sheetScreen = detail();
    sheetScreen->optionsView->nextButton->userTap();
    sheetScreen->optionsView->nextButton->userTap();
    settle();
    EXPECT_EQ(sheetScreen->transaction->request.uri, "/3");
    EXPECT_EQ(selectedRow(), 2);
    sheetScreen->optionsView->backButton->userTap();
    sheetScreen->optionsView->backButton->userTap();
    settle();
    EXPECT_EQ(sheetScreen->transaction->request.uri, "/1");
    EXPECT_EQ(selectedRow(), 0);
    // A row picked by the person starts the steps afresh from it.
    sheetScreen->optionsView->nextButton->userTap();
    tapRow(2);
    ASSERT_NE(detail(), nullptr);
    detail()->optionsView->backButton->userTap();
    settle();
    EXPECT_EQ(detail()->transaction->request.uri, "/2");
}

// The half and mode chosen in the sheet hold for later entries; a response that arrives for the entry shown
// appears in the open sheet.
TEST_F(HistoryControllerTest, TheSheetKeepsItsHalfAndShowsAResponseThatArrives) {
    const foundation::UUID uuid;
    feed({request(uuid, "a.test", "/pending")});
    tapRow(0);
    ASSERT_NE(detail(), nullptr);
    detail()->responseButton->userTap();
    settle();
    EXPECT_EQ(screen->messageSelection, Selection::response);
    EXPECT_EQ(shownText(*detail()), "") << "no response yet";

    feed({response(uuid, 201, HTTP::Body::inlineData(bytes("made"), Family::text))});
    settle();
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(shownText(*detail()).substr(0, 20), "HTTP/1.1 201 CREATED");

    detail()->optionsView->listButton->userTap();
    settle();
    EXPECT_EQ(screen->messageMode, Message::Mode::list);
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    settle();
    EXPECT_EQ(detail(), nullptr) << "Escape closes the sheet";
    tapRow(0);
    EXPECT_EQ(detail()->preferredMode, Message::Mode::list);
    EXPECT_EQ(detail()->selection, Selection::response);
}

// A full swipe to the right flags with the current flag and toggles it; the row menu's flag becomes the current
// one; Edit Request from the swipe adds an editor; a full swipe to the left deletes without asking.
TEST_F(HistoryControllerTest, SwipeActionsFlagEditAndDelete) {
    const auto uuids = feedThree();
    table().userFullSwipeRow({0, 0}, true);
    settle();
    EXPECT_EQ(stored(uuids[0])->flag, Flag::orange);
    EXPECT_EQ(document->project->history.entries.at(uuids[0]).flag, Flag::orange);
    table().userFullSwipeRow({0, 0}, true);
    settle();
    EXPECT_EQ(stored(uuids[0])->flag, std::nullopt);

    auto menu = table().userOpenContextMenu({0, 1});
    ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Flag", "Red"}));
    settle();
    EXPECT_EQ(stored(uuids[1])->flag, Flag::red);
    auto swipe = table().userSwipeRow({0, 2}, true);
    ASSERT_TRUE(swipe);
    EXPECT_EQ(swipe->actions.at(0)->backgroundColor, ui::Color::systemRed());
    table().userFullSwipeRow({0, 2}, true);
    settle();
    EXPECT_EQ(stored(uuids[2])->flag, Flag::red);
    menu = table().userOpenContextMenu({0, 1});
    const auto flagEntries = ui::menuEntries(*std::dynamic_pointer_cast<ui::Menu>(
        std::dynamic_pointer_cast<ui::Menu>(menu->children.at(3))->children.at(1)));
    EXPECT_EQ(flagEntries.at(1), (ui::MenuEntry{"Red", ui::MenuElementState::on}));
    ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Flag", "Clear Flag"}));
    settle();
    EXPECT_EQ(table().userSwipeRow({0, 0}, true)->actions.at(0)->backgroundColor, ui::Color::systemOrange());

    EXPECT_EQ(table().userPerformSwipeAction({0, 1}, true, "Edit Request"), true);
    settle();
    EXPECT_EQ(editorTitles(), (std::vector<std::string>{"Editor 1"}));
    EXPECT_EQ(editings, 1);

    table().userFullSwipeRow({0, 1}, false);
    settle();
    EXPECT_EQ(presented(), nullptr) << "no confirmation";
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#3"}));
    EXPECT_FALSE(stored(uuids[1]));
    EXPECT_FALSE(document->project->history.entries.contains(uuids[1]));
}

// Delete (the History menu's Delete Message) takes the row the keyboard is on, which moving there did not open;
// the keyboard stays in the list, on the row now in its place.
TEST_F(HistoryControllerTest, DeleteTakesTheRowTheKeyboardIsOn) {
    const auto uuids = feedThree();
    ASSERT_TRUE(table().userFocusRow({0, 1}));
    EXPECT_EQ(selectedRow(), std::nullopt);
    EXPECT_EQ(presented(), nullptr);
    ui::Accessibility::clearAnnouncements();
    ASSERT_TRUE(screen->perform("deleteItem:", nullptr));
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#3"}));
    EXPECT_FALSE(stored(uuids[1]));
    EXPECT_EQ(ui::Accessibility::announcements().back(), "#2 deleted");
    EXPECT_EQ(table().focusedIndexPath(), (ui::IndexPath{0, 1}));
    EXPECT_EQ(ui::TableView::focusedTable(), &table());
}

// The two-finger pan enters editing mode and closes the sheet; the titles count the selection; Select All,
// Delete (n) and Filter (n) act on the selected rows.
TEST_F(HistoryControllerTest, EditingModeCountsTheSelectionAndActsOnIt) {
    const auto uuids = feedThree();
    tapRow(0);
    ASSERT_NE(detail(), nullptr);
    ASSERT_TRUE(table().userMultipleSelectionPan({0, 0}, {0, 1}));
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(leftTitles(), (std::vector<std::string>{"Delete (2)", "Filter (2)", "Select All"}));
    EXPECT_EQ(*screen->navigationItem().rightBarButtonItem()->displayedTitle(), "Done");

    barItem("Select All").userTap();
    EXPECT_EQ(leftTitles(), (std::vector<std::string>{"Delete (3)", "Filter (3)", "Deselect All"}));
    barItem("Deselect All").userTap();
    EXPECT_EQ(leftTitles(), (std::vector<std::string>{"Delete", "Filter", "Select All"}));
    EXPECT_FALSE(screen->deleteItem->isEnabled);

    table().userTapRow({0, 1});
    ui::Accessibility::clearAnnouncements();
    barItem("Delete (1)").userTap();
    settle();
    EXPECT_EQ(ui::Accessibility::announcements().back(), "#2 deleted");
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#3"}));
    EXPECT_TRUE(table().isEditing()) << "Delete keeps editing mode";
    EXPECT_EQ(leftTitles(), (std::vector<std::string>{"Delete", "Filter", "Select All"}));
    EXPECT_FALSE(document->project->history.entries.contains(uuids[1]));

    settings.setFilter({});
    table().userTapRow({0, 0});
    table().userTapRow({0, 1});
    barItem("Filter (2)").userTap();
    settle();
    EXPECT_FALSE(table().isEditing());
    EXPECT_EQ(settings.filter().hosts, (std::vector<EnabledItem>{{"a.test", true}}));
    auto* filter = presentedAs<FilterController>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->filter.hosts, settings.filter().hosts);
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#3"}));
    EXPECT_EQ(barItem("Filter").image->description(), ui::Image::systemName("line.3.horizontal.decrease.circle.fill").description());
}

TEST_F(HistoryControllerTest, FilterOnTwoHostsAppendsThemSortedAfterThoseListed) {
    feedThree({"c.test", "b.test", "c.test"});
    Filter filter;
    filter.hosts = {{"c.test", false}};
    settings.setFilter(filter);
    ASSERT_TRUE(table().userMultipleSelectionPan({0, 0}, {0, 2}));
    barItem("Filter (3)").userTap();
    settle();
    EXPECT_EQ(settings.filter().hosts,
              (std::vector<EnabledItem>{{"c.test", false}, {"b.test", true}, {"c.test", true}}));
}

// Edit Request makes "Editor n" from the request's raw bytes with "connection: close": an inline body, none, a
// body file read from the document, and a body file that is missing, which leaves a well-formed request.
TEST_F(HistoryControllerTest, EditRequestMakesAnEditorFromTheRecordedRequest) {
    const foundation::UUID fileName, missingName;
    const struct Case {
        const char* name;
        HTTP::Body body;
        const char* data;
    } cases[] = {
        {"inline", HTTP::Body::inlineData(bytes("a=1"), Family::form), "GET /x HTTP/1.1\r\nHost: example.test\r\nconnection: close\r\n\r\na=1"},
        {"none", HTTP::Body::none(), "GET /x HTTP/1.1\r\nHost: example.test\r\nconnection: close\r\n\r\n"},
        {"file", bodyFile(fileName, "from file", Family::text), "GET /x HTTP/1.1\r\nHost: example.test\r\nconnection: close\r\n\r\nfrom file"},
        {"missing file", HTTP::Body::file(missingName, Family::text, 4), "GET /x HTTP/1.1\r\nHost: example.test\r\nconnection: close\r\n\r\n"},
    };
    document->project->editors = {};
    std::int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const foundation::UUID uuid;
        feed({request(uuid, "example.test", "/x", c.body)});
        auto menu = table().userOpenContextMenu({0, static_cast<int>(rows().size()) - 1});
        ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Edit Request"}));
        settle();
        const auto editors = readableEditors(*document->project);
        ASSERT_EQ(editors.size(), static_cast<std::size_t>(++id));
        EXPECT_EQ(editors.back().title, "Editor " + std::to_string(id));
        EXPECT_EQ(editors.back().target, test::target("example.test"));
        EXPECT_EQ(text(editors.back().messages.at(0).data), c.data);
    }
    EXPECT_EQ(editings, 4);
}

// The bytes of a body file arrive on the document's file queue; the editor joins the project on the main queue.
TEST_F(HistoryControllerTest, EditRequestAddsTheEditorOnTheMainQueue) {
    const foundation::UUID uuid, name;
    feed({request(uuid, "example.test", "/f", bodyFile(name, "body", Family::text))});
    document->project->editors = {};
    EXPECT_EQ(table().userPerformSwipeAction({0, 0}, true, "Edit Request"), true);
    document->waitForFileAccess();
    EXPECT_TRUE(document->project->editors.empty()) << "nothing changed the project from the file queue";
    settle();
    EXPECT_EQ(editorTitles(), (std::vector<std::string>{"Editor 1"}));
}

// A row removed after a reconfigure was asked for is not put back when the reconfigure's read comes in.
TEST_F(HistoryControllerTest, AReconfigureDoesNotBringBackARowDeletedMeanwhile) {
    const auto uuids = feedThree();
    const Entry removed = *stored(uuids[1]);
    table().userFullSwipeRow({0, 1}, false);
    capture->entryStore()->runAndWait([](EntryStore&) {});
    dispatch::pumpMain();  // the deletion's write-back; its reload is read after this point
    screen->reconfigure({*stored(uuids[0]), removed});
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"#1", "#3"}));
}

// A start that fails shows the failure and puts the switch back to the tunnel's real state.
TEST_F(HistoryControllerTest, AFailedStartShowsTheRealStateOfTheTunnel) {
    disconnectTunnel();
    ASSERT_FALSE(screen->proxyItem->toggle->isOn());
    // A configuration whose provider is gone makes the start fail before the tunnel moves.
    ne::unregisterProvider(std::string(tunnelProviderBundleIdentifier));
    screen->proxyItem->toggle->userToggle();
    settle();
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_FALSE(screen->proxyItem->toggle->isOn());
    EXPECT_EQ(screen->proxyItem->status, VPNStatus::disconnected);
}

// Without a VPN configuration the switch stays off and the set-up guide opens; the console, filter and options
// share one sheet, and the item that opened a sheet closes it.
TEST_F(HistoryControllerTest, BarItemsOpenAndCloseTheirSheets) {
    feedThree();
    barItem("Filter").userTap();
    settle();
    ASSERT_NE(presentedAs<FilterController>(), nullptr);
    EXPECT_GT(table().contentInset->bottom, 0);
    barItem("Options").userTap();
    settle();
    ASSERT_NE(presentedAs<OptionsController>(), nullptr) << "in the same sheet";
    EXPECT_GT(table().contentInset->bottom, 0) << "the sheet is still up";
    barItem("Options").userTap();
    settle();
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(table().contentInset->bottom, 0);

    screen->proxyItem->button->userTap();
    settle();
    ASSERT_NE(presentedAs<ConsoleController>(), nullptr);
    screen->proxyItem->button->userTap();
    settle();
    EXPECT_EQ(presented(), nullptr);
}

TEST_F(HistoryControllerTest, ClearHistoryEmptiesTheListAndNumberingGoesOn) {
    feedThree();
    ASSERT_TRUE(ui::chooseMenuPath(*table().userOpenContextMenu({0, 0}), {"Clear History..."}));
    settle();
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(ui::alertActionTitles(*alert), (std::vector<std::string>{"Clear", "Cancel"}));
    alert->userTapAction("Clear");
    settle();
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(document->project->history.entries.empty());
    EXPECT_NE(dynamic_cast<TableBackgroundView*>(table().backgroundView().get()), nullptr);
    feed({request(foundation::UUID(), "a.test", "/after")});
    EXPECT_EQ(rows(), (std::vector<std::string>{"#4"}));
}

// The row menu offers the bodies there are to share, and acts on its entry even after the list reloaded.
TEST_F(HistoryControllerTest, TheRowMenuOffersTheBodiesThereAre) {
    const foundation::UUID withBody, without;
    feed({request(withBody, "a.test", "/items?id=2", HTTP::Body::inlineData(bytes("q"), Family::form)), request(without, "a.test", "/b"),
          response(withBody, 200, HTTP::Body::inlineData(bytes("{}"), Family::json))});
    auto shares = [&](int row) {
        return ui::menuTitles(*std::dynamic_pointer_cast<ui::Menu>(table().userOpenContextMenu({0, row})->children.at(1)));
    };
    EXPECT_EQ(shares(0), (std::vector<std::string>{"Request Body", "Response Body"}));
    EXPECT_TRUE(shares(1).empty());

    ASSERT_TRUE(ui::chooseMenuPath(*table().userOpenContextMenu({0, 0}), {"Share", "Response Body"}));
    settle();
    auto* sheet = dynamic_cast<ui::ActivityViewController*>(presented());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(std::filesystem::path(sheet->activityItems.at(0).value).filename(), "items.json");

    auto menu = table().userOpenContextMenu({0, 1});
    feed({request(foundation::UUID(), "a.test", "/c")});
    ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Copy URL"}));
    EXPECT_EQ(ui::Pasteboard::general().string, "http://a.test/b");
}

// Add Match Rule puts a disabled rule for the entry at the top of the list in force and opens it.
TEST_F(HistoryControllerTest, AddMatchRuleOpensTheNewRule) {
    const foundation::UUID uuid;
    auto event = request(uuid, "secure.test", "/api?x=1");
    std::get<Event::Request>(event.value).target.isSSL = true;
    feed({event});
    ASSERT_TRUE(ui::chooseMenuPath(*table().userOpenContextMenu({0, 0}), {"Add Match Rule"}));
    settle();
    const auto rules = RewriteList::readSettings(settings).rules();
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].title, "secure.test");
    EXPECT_FALSE(rules[0].isEnabled);
    EXPECT_EQ(rules[0].match.scheme, Rewrite::Scheme::https);
    EXPECT_EQ(rules[0].match.uri, "/api?x=1");
    EXPECT_EQ(rules[0].match.method, Rewrite::Method::get);
    EXPECT_NE(presentedAs<RewriteController>(), nullptr) << "the rule's editor is open";
}

}  // namespace
}  // namespace tarn
