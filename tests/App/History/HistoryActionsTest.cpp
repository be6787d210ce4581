// The actions on one exchange: the row menu's paths, the bar's flag and delete items, and the twenty commands
// of the main menu through their keys.
#include "HistoryScreenFixture.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "App/History/FilterController.h"
#include "App/History/NotesController.h"
#include "App/Rewrites/RewriteController.h"
#include "App/Rewrites/RewritesController.h"
#include "App/Rules/PropertyListItems.h"
#include "Platform/Foundation/TemporaryFiles.h"
#include "Platform/UI/Accessibility.h"

namespace tarn {
namespace {

using foundation::UUID;

class HistoryActionsTest : public test::HistoryScreenFixture {
protected:
    void SetUp() override {
        HistoryScreenFixture::SetUp();
        auto json = response(newer, 200, HTTP::Body::inlineData(foundation::Data{'[', ']'}, Family::json));
        std::get<Event::Response>(json.value).response.family = Family::json;
        feed({request(older, "a.test", "/older"), request(newer, "b.test", "/api/users.json?page=2",
                                                          HTTP::Body::inlineData({'q', '=', '1'}, Family::form)),
              json});
        // Rows, newest first: #2 (newer), #1 (older).
    }
    std::shared_ptr<ui::Menu> rowMenu(int row) {
        auto menu = table().userOpenContextMenu({0, row});
        EXPECT_TRUE(menu);
        return menu;
    }
    // Deferred parts of a menu fill in when the store answers: open every part, let it answer, then choose.
    static void openAll(const ui::Menu& menu) {
        for (const auto& element : ui::visibleElements(menu))
            if (auto submenu = std::dynamic_pointer_cast<ui::Menu>(element)) openAll(*submenu);
    }
    bool choose(const std::shared_ptr<ui::Menu>& menu, const std::vector<std::string>& path) {
        openAll(*menu);
        settle();
        const bool chosen = ui::chooseMenuPath(*menu, path);
        settle();
        return chosen;
    }
    std::vector<std::string> submenuTitles(const std::shared_ptr<ui::Menu>& menu, const std::string& title) {
        openAll(*menu);
        settle();
        std::function<std::vector<std::string>(const ui::Menu&)> find = [&](const ui::Menu& within) -> std::vector<std::string> {
            for (const auto& element : ui::visibleElements(within)) {
                auto submenu = std::dynamic_pointer_cast<ui::Menu>(element);
                if (!submenu) continue;
                if (submenu->title == title) return ui::menuTitles(*submenu);
                if (auto found = find(*submenu); !found.empty()) return found;
            }
            return {};
        };
        return find(*menu);
    }
    void selectRow(int row) { tapRow(row); }

    const UUID older, newer;
};

TEST_F(HistoryActionsTest, TheRowMenuOffersEveryActionInItsOrder) {
    auto menu = rowMenu(0);
    std::vector<std::string> titles;
    for (const auto& entry : ui::menuEntries(*menu)) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Copy URL", "Share", "Edit Request", "Add Match Rule", "Filter by Host",
                                                "Add Notes", "Flag", "Delete Message", "Clear History..."}));
    EXPECT_EQ(submenuTitles(menu, "Share"), (std::vector<std::string>{"Request Body", "Response Body"}));
    EXPECT_EQ(submenuTitles(rowMenu(1), "Flag"),
              (std::vector<std::string>{"Orange", "Red", "Purple", "Blue", "Yellow", "Green", "Clear Flag"}));
    EXPECT_TRUE(submenuTitles(rowMenu(1), "Share").empty()) << "no bodies and no response";
}

TEST_F(HistoryActionsTest, CopyURLAndEditRequestActOnTheRowsExchange) {
    EXPECT_TRUE(choose(rowMenu(0), {"Copy URL"}));
    EXPECT_EQ(ui::Pasteboard::general().string, "http://b.test/api/users.json?page=2");
    EXPECT_TRUE(choose(rowMenu(1), {"Edit Request"}));
    EXPECT_EQ(edited, std::vector<std::string>{"/older"});
}

// The body is written into the process's private folder (owner-only), named from the URI and the family.
TEST_F(HistoryActionsTest, SharingABodyWritesAPrivateFileAndOffersCopyAsText) {
    ASSERT_TRUE(choose(rowMenu(0), {"Share", "Response Body"}));
    auto* sheet = dynamic_cast<ui::ActivityViewController*>(presented());
    ASSERT_NE(sheet, nullptr);
    const std::filesystem::path file = sheet->activityItems.at(0).value;
    EXPECT_EQ(file.filename(), "users.json");
    EXPECT_EQ(file.parent_path(), foundation::temporaryDirectory());
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(sheet->offeredActivities().front().title, "Copy Contents as Text");
    EXPECT_EQ(sheet->popoverPresentationController()->sourceView.get(), &table());
}

TEST_F(HistoryActionsTest, ABodyFileIsReadFromTheDocumentToShare) {
    const UUID uuid, name;
    feed({request(uuid, "c.test", "/!!!", bodyFile(name, "%PDF-1.4 \xff\xfe binary", Family::other))});
    ASSERT_TRUE(stored(uuid).transaction.request.body.fileBody()) << "kept as a file";
    ASSERT_TRUE(choose(rowMenu(0), {"Share", "Request Body"}));
    auto* sheet = dynamic_cast<ui::ActivityViewController*>(presented());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(std::filesystem::path(sheet->activityItems.at(0).value).filename(), "data.pdf")
        << "no letters in the URI, no extension of the family: the signature's";
}

// From system 17 on a chosen flag shows a filled flag; before, only the check mark tells.
TEST_F(HistoryActionsTest, FlagItemsShowAFilledFlagFromSystem17On) {
    for (const auto& [version, filled] : std::vector<std::pair<int, bool>>{{16, false}, {17, true}, {18, true}}) {
        ui::Device::current().systemMajorVersion = version;
        const auto red = screen->flagItem(Flag::red, stored(newer));
        EXPECT_EQ(red->selectedImage.has_value(), filled) << version;
    }
    ui::Device::current().systemMajorVersion = 18;
}

TEST_F(HistoryActionsTest, FlagsToggleAndClearFlagActsOnTheSelectedRow) {
    selectRow(1);
    EXPECT_TRUE(choose(rowMenu(0), {"Flag", "Red"}));
    EXPECT_EQ(stored(newer).flag, Flag::red);
    EXPECT_TRUE(document->project->history.entries.at(newer).flag == Flag::red) << "written into the document";
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_TRUE(choose(rowMenu(0), {"Flag", "Red"}));
    EXPECT_EQ(stored(newer).flag, std::nullopt) << "the flag it has removes it";
    EXPECT_TRUE(choose(rowMenu(0), {"Flag", "Blue"}));
    EXPECT_TRUE(choose(rowMenu(0), {"Flag", "Clear Flag"}));
    EXPECT_EQ(stored(newer).flag, Flag::blue) << "Clear Flag works on the selected row, not the pressed one";
    EXPECT_TRUE(choose(rowMenu(1), {"Flag", "Green"}));
    EXPECT_TRUE(choose(rowMenu(0), {"Flag", "Clear Flag"}));
    EXPECT_EQ(stored(older).flag, std::nullopt);
}

// Notes open over whatever is presented (here the filter popover), and an emptied text removes the notes.
TEST_F(HistoryActionsTest, NotesOpenOverThePopoverAndAreStoredWhenTheEditorCloses) {
    barItem("Filter").userTap();
    settle();
    ASSERT_NE(presentedAs<FilterController>(), nullptr);
    ASSERT_TRUE(choose(rowMenu(0), {"Add Notes"}));
    auto* notes = presentedAs<NotesController>();
    ASSERT_NE(notes, nullptr) << "not refused while the popover was up";
    ui::userType(*notes->textView, "check\nthis");
    notes->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_EQ(stored(newer).notes, "check\nthis");
    EXPECT_EQ(document->project->history.entries.at(newer).notes, "check\nthis");

    ASSERT_TRUE(choose(rowMenu(0), {"Add Notes"}));
    notes = presentedAs<NotesController>();
    ASSERT_NE(notes, nullptr);
    for (int i = 0; i < 10; ++i) notes->textView->deleteBackward();
    notes->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_EQ(stored(newer).notes, std::nullopt);
}

// The new rule goes in front of the stored ones; items this version cannot read are written back as they were.
TEST_F(HistoryActionsTest, AddMatchRuleKeepsUnreadableRulesAndOpensTheNewOne) {
    foundation::Array stored{foundation::Value(foundation::Data{'n', 'o', 't', ' ', 'a', ' ', 'r', 'u', 'l', 'e'})};
    settings.preferences().setObject("rewrites", foundation::Value(stored));
    ASSERT_TRUE(choose(rowMenu(0), {"Add Match Rule"}));
    const auto items = settings.preferences().object("rewrites");
    const auto& list = *items->get<foundation::Array>();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], stored[0]);
    const auto rule = plist::decodeItem<Rewrite>(*list[0].get<foundation::Data>());
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->title, "b.test");
    EXPECT_FALSE(rule->isEnabled);
    EXPECT_EQ(rule->match.scheme, Rewrite::Scheme::http);
    EXPECT_EQ(rule->match.uri, "/api/users.json?page=2");
    EXPECT_EQ(rule->match.method, Rewrite::Method::get);
    auto* navigation = dynamic_cast<ui::NavigationController*>(presented());
    ASSERT_NE(navigation, nullptr);
    EXPECT_NE(dynamic_cast<RewriteController*>(navigation->topViewController()), nullptr) << "the new rule's editor";
}

TEST_F(HistoryActionsTest, FilterByHostShowsTheEditorAndFiltersTheTable) {
    window->resize({600, 768});  // compact width: the editor stays a popover all the same
    ASSERT_TRUE(choose(rowMenu(1), {"Filter by Host"}));
    auto* editor = presentedAs<FilterController>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(presented()->presentationController()->presentationStyle(), ui::ModalPresentationStyle::popover);
    EXPECT_EQ(editor->sortedHosts.size(), 1u);
    EXPECT_EQ(settings.filter().hosts.front().name, "a.test");
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /older"});
    EXPECT_EQ(barItem("Filter").image->name(), "line.3.horizontal.decrease.circle.fill");
}

TEST_F(HistoryActionsTest, DeletingClearsBothViewersAndTheSelection) {
    selectRow(0);
    ASSERT_EQ(shownURI(), "/api/users.json?page=2");
    EXPECT_TRUE(choose(rowMenu(1), {"Delete Message"}));
    EXPECT_EQ(rows(), std::vector<std::string>{"#2 | b.test | /api/users.json?page=2 | 200"});
    EXPECT_FALSE(document->project->history.entries.contains(older));
    EXPECT_EQ(screen->transactionController->requestController->state.kind, MessageModeController::State::Kind::text);
    EXPECT_EQ(screen->transactionController->responseController->optionsView->label->text().value_or(""), "");
    barItem("Delete").userTap();
    settle();
    EXPECT_TRUE(rows().empty()) << "the bar's trash deletes the selected row";
    EXPECT_TRUE(table().indexPathsForSelectedRows().empty());
}

// Clearing queues its removal of body files behind the imports of entries it clears and ahead of later ones:
// a body taken in after the clear began stays.
TEST_F(HistoryActionsTest, ClearHistoryAsksFirstAndKeepsBodiesThatArriveAfterItBegan) {
    const UUID early, late, earlyBody, lateBody;
    feed({request(early, "c.test", "/early", bodyFile(earlyBody, "\xff\xfe early", Family::media))});
    ASSERT_TRUE(choose(rowMenu(0), {"Clear History..."}));
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "All messages in history will be deleted. This action cannot be undone.");
    alert->userTapAction("Cancel");
    settle();
    EXPECT_EQ(rows().size(), 3u);

    ASSERT_TRUE(ui::chooseMenuPath(*barItem("Delete").userLongPress(), {"Clear History..."}));
    settle();
    alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    alert->userTapAction("Clear");
    ui::MainQueue::shared().drain();  // the clear has started at the store
    capture->handle({request(late, "d.test", "/late", bodyFile(lateBody, "\xff\xfe late", Family::media))});
    settle();
    EXPECT_EQ(rows(), std::vector<std::string>{"#4 | d.test | /late"}) << "numbering goes on";
    document->waitForFileAccess();
    ASSERT_TRUE(stored(late).transaction.request.body.fileBody());
    EXPECT_FALSE(document->hasCacheFile(earlyBody.uuidString()));
    EXPECT_TRUE(document->hasCacheFile(lateBody.uuidString()));
}

// The main menu as the app builds it: each command's key reaches the screen through the responder chain.
class HistoryCommandsTest : public HistoryActionsTest {
protected:
    void SetUp() override {
        HistoryActionsTest::SetUp();
        using ui::KeyModifier::command;
        using ui::KeyModifier::shift;
        struct Key {
            const char* action;
            std::string input;
            unsigned modifiers;
        };
        const Key keys[] = {
            {"showSettings:", ",", command},           {"search:", "f", command | shift},
            {"showAllMessages:", "a", command | shift}, {"copyURL:", "c", command | shift},
            {"goToTop:", ui::KeyInput::upArrow, command}, {"goToBottom:", ui::KeyInput::downArrow, command},
            {"editRequest:", "e", command | shift},     {"matchRequest:", "r", command},
            {"filterRequest:", "y", command},          {"addNotes:", "l", command},
            {"flagOrange:", "1", command},             {"flagRed:", "2", command},
            {"flagPurple:", "3", command},             {"flagBlue:", "4", command},
            {"flagYellow:", "5", command},             {"flagGreen:", "6", command},
            {"clearFlags:", "0", command},             {"deleteItem:", ui::KeyInput::deleteBackward, 0},
            {"deleteAllEntries:", ui::KeyInput::deleteBackward, command | shift},
            {"toggleMessages:", "m", command | shift},
        };
        std::vector<std::shared_ptr<ui::MenuElement>> commands;
        for (const Key& key : keys) commands.push_back(std::make_shared<ui::KeyCommand>(key.action, std::nullopt, key.action, key.input, key.modifiers));
        ui::Application::shared().mainMenu = ui::Menu::make("", std::move(commands));
    }
    void press(const std::string& input, unsigned modifiers = ui::KeyModifier::command) {
        window->pressKey(input, modifiers);
        settle();
    }
    static std::vector<std::string> said() {
        const auto& all = ui::Accessibility::announcements();
        return {all.begin(), all.end()};
    }
};

TEST_F(HistoryCommandsTest, CommandsOnTheSelectionDoNothingWithoutOne) {
    using ui::KeyModifier::command;
    using ui::KeyModifier::shift;
    for (const auto& [input, modifiers] : std::vector<std::pair<std::string, unsigned>>{
             {"c", command | shift}, {"e", command | shift}, {"r", command}, {"y", command}, {"l", command},
             {"2", command}, {"0", command}, {ui::KeyInput::deleteBackward, 0}}) {
        press(input, modifiers);
    }
    EXPECT_EQ(presented(), nullptr);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(stored(newer).flag, std::nullopt);
    EXPECT_TRUE(edited.empty());
    EXPECT_FALSE(ui::Pasteboard::general().string);
    EXPECT_TRUE(settings.filter().isEmpty());
}

TEST_F(HistoryCommandsTest, CommandsActOnTheSelectedExchange) {
    using ui::KeyModifier::command;
    using ui::KeyModifier::shift;
    selectRow(1);
    press("c", command | shift);
    EXPECT_EQ(ui::Pasteboard::general().string, "http://a.test/older");
    press("e", command | shift);
    EXPECT_EQ(edited, std::vector<std::string>{"/older"});
    for (const auto& [key, flag] : std::vector<std::pair<std::string, Flag>>{
             {"1", Flag::orange}, {"2", Flag::red}, {"3", Flag::purple}, {"4", Flag::blue}, {"5", Flag::yellow}, {"6", Flag::green}}) {
        press(key);
        EXPECT_EQ(stored(older).flag, flag) << key;
    }
    press("6");
    EXPECT_EQ(stored(older).flag, std::nullopt) << "the flag it has, again, removes it";
    press("0");
    EXPECT_EQ(stored(older).flag, std::nullopt);
    EXPECT_TRUE(document->hasUnsavedChanges());

    press("l");
    auto* notes = presentedAs<NotesController>();
    ASSERT_NE(notes, nullptr);
    notes->navigationItem().rightBarButtonItem()->userTap();
    settle();
    press("r");
    EXPECT_NE(presentedAs<RewriteController>(), nullptr) << "the new rule's editor over the rule list";
    screen->dismiss(false);
    settle();
    press("y");
    EXPECT_NE(presentedAs<FilterController>(), nullptr);
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /older"});
    screen->dismiss(false);
    settle();
    press("a", command | shift);
    EXPECT_EQ(rows().size(), 2u) << "Show All Messages";
    EXPECT_TRUE(settings.filter().isEmpty());
    EXPECT_EQ(barItem("Filter").image->name(), "line.3.horizontal.decrease");

    screen->dismiss(false);
    settle();
    tapRow(0);
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /older"});
}

// With both rows picked, flags and Delete take both; the pane shows the row picked last and follows it out.
TEST_F(HistoryCommandsTest, FlagsAndDeleteTakeEverySelectedRow) {
    ASSERT_TRUE(screen->tableController->tableView().userClickRow({0, 1}));
    settle();
    ASSERT_TRUE(screen->tableController->tableView().userClickRow({0, 0}, ui::TableView::ClickModifier::toggle));
    settle();
    EXPECT_EQ(shownURI(), "/api/users.json?page=2");
    press("2");
    EXPECT_EQ(stored(older).flag, Flag::red);
    EXPECT_EQ(stored(newer).flag, Flag::red);
    ASSERT_TRUE(screen->tableController->tableView().userClickRow({0, 0}, ui::TableView::ClickModifier::toggle));
    settle();
    EXPECT_EQ(shownURI(), "/older") << "the row picked before";
    ASSERT_TRUE(screen->tableController->tableView().userClickRow({0, 0}, ui::TableView::ClickModifier::toggle));
    settle();
    EXPECT_EQ(shownURI(), "/api/users.json?page=2");
    ui::Accessibility::clearAnnouncements();
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(screen->transactionController->responseController->optionsView->label->text().value_or(""), "");
    EXPECT_EQ(said(), std::vector<std::string>{"2 exchanges deleted"});
}

// The keyboard on the selected row, Delete: both viewers are cleared and stay so, no row is selected, and the
// row now in its place has the keyboard (Shift with an arrow extends from it).
TEST_F(HistoryCommandsTest, DeleteByKeyLeavesNoRowSelectedAndTheFocusInItsPlace) {
    ui::TableView& view = screen->tableController->tableView();
    ASSERT_TRUE(view.userFocusRow({0, 0}));
    settle();
    ASSERT_EQ(shownURI(), "/api/users.json?page=2");
    ui::Accessibility::clearAnnouncements();
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /older"});
    settle();
    EXPECT_EQ(said(), std::vector<std::string>{"#2 deleted"});
    EXPECT_TRUE(view.indexPathsForSelectedRows().empty());
    EXPECT_EQ(view.focusedIndexPath(), (ui::IndexPath{0, 0}));
    EXPECT_EQ(ui::TableView::focusedTable(), &view);
    EXPECT_EQ(screen->transactionController->requestController->state.kind, MessageModeController::State::Kind::text);
    EXPECT_EQ(screen->transactionController->responseController->optionsView->label->text().value_or(""), "");
    EXPECT_NE(shownURI(), "/older") << "the row in its place is not shown";
    // Delete again on that row, which is not selected: nothing is deleted, and nothing is said.
    ui::Accessibility::clearAnnouncements();
    press(ui::KeyInput::deleteBackward, 0);
    EXPECT_EQ(rows(), std::vector<std::string>{"#1 | a.test | /older"});
    EXPECT_TRUE(said().empty());
}

// Show All Messages leaves the Filter button as the filter editor leaves it for a filter that hides nothing
// (plain, with no "On"), and says how many exchanges are shown.
TEST_F(HistoryCommandsTest, ShowAllMessagesSaysAllAreShown) {
    Filter filter = Filter::defaultFilter();
    filter.hosts = {{"a.test", true}};
    screen->applyFilter(filter);
    settle();
    ASSERT_EQ(rows().size(), 1u);
    ASSERT_EQ(barItem("Filter").accessibilityValue, "On");
    ui::Accessibility::clearAnnouncements();
    press("a", ui::KeyModifier::command | ui::KeyModifier::shift);
    EXPECT_EQ(rows().size(), 2u);
    EXPECT_EQ(barItem("Filter").image->name(), "line.3.horizontal.decrease");
    EXPECT_EQ(barItem("Filter").accessibilityValue, std::nullopt);
    EXPECT_EQ(said(), std::vector<std::string>{"All 2 exchanges shown"});
}

TEST_F(HistoryCommandsTest, CommandsWithoutASelection) {
    using ui::KeyModifier::command;
    using ui::KeyModifier::shift;
    press(ui::KeyInput::downArrow);
    ui::MainQueue::shared().advance(0.01);
    settle();
    EXPECT_EQ(shownURI(), "/older") << "go to the bottom selects and shows the last row";
    press(ui::KeyInput::upArrow);
    advance(0.01);
    EXPECT_EQ(table().indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 0}}));
    press("m", command | shift);
    EXPECT_TRUE(settings.messagesIsCollapsed());
    press(",");
    EXPECT_NE(presented(), nullptr);
    screen->dismiss(false);  // a sheet takes the commands while it is up
    settle();
    press("f", command | shift);
    auto* editor = presentedAs<FilterController>();
    ASSERT_NE(editor, nullptr);
    advance(0.3);
    EXPECT_TRUE(editor->searchController->isActive) << "search gives the filter's search field the keyboard";
    screen->dismiss(false);
    settle();
    press(ui::KeyInput::deleteBackward, command | shift);
    auto* alert = dynamic_cast<ui::AlertController*>(presented());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Clear history");
}

}  // namespace
}  // namespace tarn
