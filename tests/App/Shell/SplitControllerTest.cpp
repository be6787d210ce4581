// The split screen of an open document: sidebar rows and selection, the editors menu, editors made from a
// dropped entry and from a pasted URL, renaming and deleting, the compact tab bar, and closing.
#include "App/Shell/SplitController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "App/Editor/TargetController.h"
#include "App/History/TransactionController.h"
#include "App/Settings/SettingsController.h"
#include "App/Capture/ProjectEditors.h"
#include "App/Views/SharedCells.h"
#include "App/Capture/CaptureTesting.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Modality.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

using Item = Sidebar::Item;

std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

Editor storedEditor(std::int64_t id, std::string title, std::int64_t timestamp = 0) {
    Editor editor;
    editor.id = id;
    editor.title = std::move(title);
    editor.timestamp = timestamp;
    editor.messages = {Editor::Message::defaultRequest("example.test", "/", false)};
    return editor;
}

class SplitControllerTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        root = show(std::make_shared<ui::ViewController>());
    }

    void open() {
        split = std::make_shared<SplitController>(capture);
        split->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
        root->present(split, false);
        settle();
    }

    // The document with one exchange not yet saved, captured through the tunnel, whose proxy has not answered
    // a stop until the test says so (`tunnel->answerHeldStop()`).
    void openWithAnExchangeAndAProxySlowToStop() {
        open();
        connectTunnel();
        const foundation::UUID uuid;
        feed({test::requestEvent(uuid), test::responseEvent(uuid)});
        tunnel->holdsStopProxy = true;
    }

    // The first text of each row of a sidebar section.
    std::vector<std::string> sidebarRows(int section) {
        std::vector<std::string> rows;
        for (const auto& texts : split->sidebar->collectionView().itemTexts(section)) rows.push_back(texts.empty() ? "" : texts.front());
        return rows;
    }
    std::vector<std::string> editorTitles() {
        std::vector<std::string> titles;
        for (const Editor& editor : readableEditors(*document->project)) titles.push_back(editor.title);
        return titles;
    }
    // What the secondary column shows.
    ui::ViewController* secondary() { return split->secondaryController->topViewController(); }
    const Editor* shownEditor() {
        auto* screen = dynamic_cast<EditorController*>(secondary());
        return screen ? &screen->editor : nullptr;
    }
    ui::AlertController* alert() { return dynamic_cast<ui::AlertController*>(split->presentedViewController()); }
    // The row's one swipe action, chosen by its title as the user reads it.
    void swipe(int row, bool leading) {
        auto configuration = split->sidebar->collectionView().userSwipeItem({1, row}, leading);
        ASSERT_TRUE(configuration && configuration->actions.size() == 1);
        EXPECT_EQ(split->sidebar->collectionView().userPerformSwipeAction({1, row}, leading, leading ? "Rename" : "Delete"),
                  true);
        settle();
    }
    std::vector<ui::MenuEntry> menu() { return ui::menuEntries(*split->editorsMenuButton()->menu.get()); }
    bool choose(const std::string& title) {
        const bool chosen = ui::chooseMenuPath(*split->editorsMenuButton()->menu.get(), {title});
        settle();
        return chosen;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<SplitController> split;
};

TEST_F(SplitControllerTest, OpensOnTheHistoryWithToolsAndTheProjectsEditorsSortedByTitle) {
    document->project->editors = {storedEditor(2, "Login"), storedEditor(7, "Account")};
    open();
    EXPECT_EQ(sidebarRows(0), (std::vector<std::string>{"Tools", "History", "Sockets"}));
    EXPECT_EQ(sidebarRows(1), (std::vector<std::string>{"Editors", "Account", "Login"}));
    EXPECT_EQ(split->sidebar->selectedItem(), Item::tool(Tool::history));
    EXPECT_EQ(secondary(), split->historyController.get());

    // A captured batch refreshes the regular-width history.
    connectTunnel();
    const foundation::UUID uuid;
    feed({test::requestEvent(uuid, test::getRequest("/index.html"))});
    const auto rows = split->historyController->tableController->tableView().rowTexts();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "#1");

    // Sockets, then an editor row, each replace the secondary column.
    ASSERT_TRUE(split->sidebar->collectionView().userTapItem({0, 2}));
    EXPECT_EQ(secondary(), split->socketsController.get());
    ASSERT_TRUE(split->sidebar->collectionView().userTapItem({1, 2}));
    ASSERT_NE(shownEditor(), nullptr);
    EXPECT_EQ(shownEditor()->id, 2);
    EXPECT_FALSE(split->sidebar->collectionView().userTapItem({1, 0})) << "headers are not selectable";

    // Back in the foreground, the configurations are read again and the status posted afresh.
    int posted = 0;
    auto observer = std::make_shared<ui::View>();
    ui::NotificationCenter::defaultCenter().addObserver(observer.get(), std::string(updatedProxyStatus),
                                                        [&](const ui::Notification&) { ++posted; });
    ui::Application::shared().userBecomeActive();
    settle();
    EXPECT_GE(posted, 1);
}

TEST_F(SplitControllerTest, SortActionsCycleTheOrderAndTheMenuShowsWhatIsCurrent) {
    document->project->editors = {storedEditor(1, "b", 30), storedEditor(2, "a", 10), storedEditor(3, "c", 20)};
    settings.setEditorSorting({EditorSorting::Key::date, EditorSorting::Order::ascending});
    open();
    struct Step {
        std::string choice;
        EditorSorting expected;
        std::vector<std::string> rows;
    };
    using K = EditorSorting::Key;
    using O = EditorSorting::Order;
    const Step steps[] = {
        {"Sort by Name", {K::title, O::descending}, {"Editors", "c", "b", "a"}},
        {"Sort by Name", {K::title, O::ascending}, {"Editors", "a", "b", "c"}},
        {"Sort by Date", {K::date, O::descending}, {"Editors", "b", "c", "a"}},
        {"Sort by Date", {K::date, O::ascending}, {"Editors", "a", "c", "b"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.choice);
        ASSERT_TRUE(choose(step.choice));
        EXPECT_EQ(settings.editorSorting(), step.expected);
        EXPECT_EQ(sidebarRows(1), step.rows);
    }
    const auto entries = menu();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].title, "Sort by Name");
    EXPECT_EQ(entries[0].state, ui::MenuElementState::off);
    EXPECT_EQ(entries[1].state, ui::MenuElementState::on);
    EXPECT_EQ(document->project->editors.size(), 3u) << "sorting leaves the stored order alone";
    EXPECT_EQ(document->project->editors.front().title, "b");
}

TEST_F(SplitControllerTest, DeleteAllEditorsIsOfferedOnlyWithEditorsAndAsksFirst) {
    open();
    std::vector<std::string> titles;
    for (const auto& entry : menu()) titles.push_back(entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Sort by Name", "Sort by Date", "Add Editor", "Paste from URL", "Close Document"}));

    document->project->editors = {storedEditor(1, "a"), storedEditor(2, "b")};
    split->updateEditorsMenu();
    ASSERT_TRUE(choose("Delete All Editors..."));
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Delete all editors");
    EXPECT_EQ(alert()->message, "All editor messages will be deleted. This action cannot be undone.");
    EXPECT_EQ(ui::alertActionTitles(*alert()), (std::vector<std::string>{"Delete", "Cancel"}));
    alert()->userTapAction("Delete");
    settle();
    EXPECT_TRUE(document->project->editors.empty());
    EXPECT_EQ(sidebarRows(1), (std::vector<std::string>{"Editors"}));
    EXPECT_EQ(split->sidebar->selectedItem(), Item::tool(Tool::history));
    EXPECT_TRUE(document->hasUnsavedChanges());
}

// The prompt finds the editor by id when OK is tapped: the list may change while it is open.
TEST_F(SplitControllerTest, RenamingAppliesToTheEditorOfTheSwipedRowEvenWhenTheListChangedMeanwhile) {
    document->project->editors = {storedEditor(1, "Alpha"), storedEditor(2, "Beta"), storedEditor(3, "Gamma")};
    open();
    EXPECT_FALSE(split->sidebar->collectionView().userSwipeItem({0, 1}, true)->actions.size()) << "tool rows have no swipe";
    swipe(2, true);  // Beta
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Rename Editor");
    ui::TextField& field = *alert()->textFields().front();
    EXPECT_EQ(field.text(), "Beta");
    // Another screen removes the first editor while the prompt is up; Beta moves to where Alpha was.
    split->deleteEditor(Item::editor({1, "Alpha", "square.and.pencil"}));
    field.setText("");
    ui::userType(field, "Renamed");
    alert()->userTapAction("OK");
    settle();
    EXPECT_EQ(editorTitles(), (std::vector<std::string>{"Renamed", "Gamma"}));
    EXPECT_EQ(sidebarRows(1), (std::vector<std::string>{"Editors", "Gamma", "Renamed"}));
}

TEST_F(SplitControllerTest, DeletingTheSelectedEditorSelectsTheRowTakingItsPlaceOrTheHistory) {
    document->project->editors = {storedEditor(1, "a"), storedEditor(2, "b"), storedEditor(3, "c")};
    open();
    ASSERT_TRUE(split->sidebar->collectionView().userTapItem({1, 2}));  // b
    swipe(2, false);
    EXPECT_EQ(editorTitles(), (std::vector<std::string>{"a", "c"}));
    ASSERT_NE(shownEditor(), nullptr);
    EXPECT_EQ(shownEditor()->title, "c") << "the row now at the old place";
    EXPECT_TRUE(document->hasUnsavedChanges());

    swipe(2, false);  // c, selected: the list is now shorter than the old position
    EXPECT_EQ(split->sidebar->selectedItem(), std::nullopt);
    EXPECT_EQ(secondary(), split->historyController.get());

    ASSERT_TRUE(split->sidebar->collectionView().userTapItem({1, 1}));  // a
    swipe(1, false);
    EXPECT_EQ(split->sidebar->selectedItem(), Item::tool(Tool::history)) << "no editor left";
}

// A history row's drag carries its entry's 16-byte UUID; anything else is not an entry.
TEST_F(SplitControllerTest, ADroppedEntryBecomesAnEditorHoldingItsRequest) {
    settings.preferences().setBool("editorConnectionClose", true);
    open();
    connectTunnel();
    const foundation::UUID uuid;
    feed({test::requestEvent(uuid, test::getRequest("/login?next=%2F"))});
    auto& list = split->sidebar->collectionView();

    using Operation = ui::DropProposal::Operation;
    EXPECT_EQ(list.userDragOver(ui::IndexPath{0, 0}, {}).operation, Operation::forbidden) << "header";
    EXPECT_EQ(list.userDragOver(ui::IndexPath{0, 1}, {}).operation, Operation::forbidden) << "tool";
    EXPECT_EQ(list.userDragOver(std::nullopt, {}).operation, Operation::copy) << "empty space";

    const auto& bytes = uuid.bytes();
    std::vector<std::uint8_t> exact(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> longer = exact;
    longer.push_back(0);
    for (const auto& payload : {std::vector<std::uint8_t>(exact.begin(), exact.end() - 1), longer}) {
        ASSERT_TRUE(list.userDrop(std::nullopt, payload));
        settle();
    }
    EXPECT_TRUE(document->project->editors.empty()) << "15 or 17 bytes are no entry";
    const foundation::UUID unknown;
    list.userDrop(std::nullopt, std::vector<std::uint8_t>(unknown.bytes().begin(), unknown.bytes().end()));
    settle();
    EXPECT_TRUE(document->project->editors.empty());

    ASSERT_TRUE(list.userDrop(std::nullopt, exact));
    settle();
    ASSERT_EQ(editorTitles(), (std::vector<std::string>{"Editor 1"}));
    const Editor editor = readableEditors(*document->project).front();
    EXPECT_EQ(editor.target, test::target());
    EXPECT_EQ(text(editor.messages.front().data),
              "GET /login?next=%2F HTTP/1.1\r\nHost: example.test\r\nconnection: close\r\n\r\n");
    EXPECT_EQ(split->sidebar->selectedItem(), Item::editor({1, "Editor 1", "square.and.pencil"}));
    ASSERT_NE(shownEditor(), nullptr);
    EXPECT_EQ(list.userDragOver(ui::IndexPath{1, 1}, {}).operation, Operation::copy) << "over an editor row";
}

TEST_F(SplitControllerTest, PasteFromURLKeepsTheEncodedPathAndQueryAndDropsTheFragment) {
    struct Case {
        std::string name, clipboard;
        std::optional<HTTP::Target> target;
        std::string request;
    };
    const Case cases[] = {
        {"https with port", "https://api.example.com:8443/a/b?x=1#top", HTTP::Target{"api.example.com", 8443, true},
         "GET /a/b?x=1 HTTP/1.1\nHost: api.example.com\n"},
        {"http, host alone", "http://example.com", HTTP::Target{"example.com", 80, false}, "GET / HTTP/1.1\nHost: example.com\n"},
        {"no scheme, two slashes", "//example.com/p", HTTP::Target{"example.com", 443, true}, "GET /p HTTP/1.1\nHost: example.com\n"},
        {"escaped line breaks stay escaped", "https://example.com/a%0D%0AX-Injected:%201?q=%0D%0Ab",
         HTTP::Target{"example.com", 443, true}, "GET /a%0D%0AX-Injected:%201?q=%0D%0Ab HTTP/1.1\nHost: example.com\n"},
        {"ftp", "ftp://example.com/file", std::nullopt, ""},
        {"looks like a host", "example.com/path", std::nullopt, ""},
        {"line break in the host", "http://exa%0D%0Ample.com/", std::nullopt, ""},
        {"not a URL", "two words", std::nullopt, ""},
    };
    settings.preferences().setBool("editorConnectionClose", false);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document->project->editors.clear();
        ui::Pasteboard::general().string = c.clipboard;
        ASSERT_TRUE(choose("Paste from URL"));
        const auto editors = readableEditors(*document->project);
        if (!c.target) {
            EXPECT_TRUE(editors.empty());
            continue;
        }
        ASSERT_EQ(editors.size(), 1u);
        EXPECT_EQ(editors[0].target, c.target);
        EXPECT_EQ(text(editors[0].messages[0].data), c.request);
    }
}

TEST_F(SplitControllerTest, AddEditorAsksForATargetAndOpensItsDefaultRequest) {
    open();
    ASSERT_TRUE(choose("Add Editor"));
    auto* navigation = dynamic_cast<ui::NavigationController*>(split->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* target = dynamic_cast<TargetController*>(navigation->topViewController());
    ASSERT_NE(target, nullptr);
    auto* hostCell = dynamic_cast<TextFieldCell*>(target->tableView().cellForRowAt({0, 0}));
    ASSERT_NE(hostCell, nullptr);
    ui::userType(*hostCell->textField, "api.example.com");
    target->navigationItem().rightBarButtonItem()->userTap();
    settle();
    const auto editors = readableEditors(*document->project);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].target, (HTTP::Target{"api.example.com", 443, true}));
    EXPECT_EQ(text(editors[0].messages[0].data), "GET / HTTP/1.1\nHost: api.example.com\nConnection: close\n");
    EXPECT_EQ(split->sidebar->selectedItem(), Item::editor({1, "Editor 1", "square.and.pencil"}));
    EXPECT_EQ(split->presentedViewController(), nullptr) << "the form closed";
}

// The form applies its target to the open editor and closes, whichever screen the editor sits in.
TEST_F(SplitControllerTest, SavingTheOpenEditorsTargetAppliesItAndClosesTheFormInBothWidths) {
    // Newest first: saving moves the edited editor to the top of both lists.
    document->project->editors = {storedEditor(1, "Alpha", 20), storedEditor(2, "Beta", 10)};
    settings.setEditorSorting(EditorSorting{EditorSorting::Key::date, EditorSorting::Order::descending});
    open();
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "regular");
        EditorController* screen = nullptr;
        if (compact) {
            window->resize({390, 844});
            settle();
            split->tabBar->userSelectTab(2);
            settle();
            const auto& rows = split->tabBar->editorsController->sortedEditors;
            const auto beta = std::find_if(rows.begin(), rows.end(), [](const Editor& e) { return e.id == 2; });
            ASSERT_NE(beta, rows.end());
            ASSERT_TRUE(split->tabBar->editorsController->tableView().userTapRow({0, static_cast<int>(beta - rows.begin())}));
            settle();
            screen = dynamic_cast<EditorController*>(window->visibleViewController());
        } else {
            ASSERT_TRUE(split->sidebar->collectionView().userTapItem({1, 2}));  // Beta, the older
            settle();
            screen = dynamic_cast<EditorController*>(secondary());
        }
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->editor.id, 2);
        ASSERT_TRUE(ui::chooseMenuPath(*screen->requestController->optionsView->actionsButton->menu.get(), {"Target"}));
        settle();
        auto* navigation = dynamic_cast<ui::NavigationController*>(split->presentedViewController());
        ASSERT_NE(navigation, nullptr);
        auto* form = dynamic_cast<TargetController*>(navigation->topViewController());
        ASSERT_NE(form, nullptr);
        ui::TextField& host = *dynamic_cast<TextFieldCell&>(*form->tableView().cellForRowAt({0, 0})).textField;
        host.becomeFirstResponder();
        host.selectAll();
        const std::string chosen = compact ? "compact.example.com" : "regular.example.com";
        ui::userType(host, chosen);
        form->navigationItem().rightBarButtonItem()->userTap();
        settle();
        EXPECT_EQ(split->presentedViewController(), nullptr) << "the form closed";
        EXPECT_EQ(findEditor(*document->project, 2)->target, (HTTP::Target{chosen, 443, true}));
        EXPECT_EQ(findEditor(*document->project, 1)->target, std::nullopt);
    }
}

// The editors list's gear opens the settings over the document; Escape closes them from the root and from a
// screen pushed inside.
TEST_F(SplitControllerTest, TheEditorsListOpensTheSettingsWhichEscapeCloses) {
    open();
    window->resize({390, 844});
    settle();
    split->tabBar->userSelectTab(2);
    settle();
    for (const bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "licences" : "root");
        split->tabBar->editorsController->navigationItem().leftBarButtonItems->at(0)->userTap();
        settle();
        auto* navigation = dynamic_cast<ui::NavigationController*>(split->presentedViewController());
        ASSERT_NE(navigation, nullptr);
        auto* root = dynamic_cast<SettingsController*>(navigation->topViewController());
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->title(), "Settings");
        if (pushed) {
            ui::TableView& table = root->tableView();
            table.scrollToRow({5, 0}, ui::TableViewScrollPosition::bottom, false);
            ASSERT_EQ(table.rowTexts(5), (std::vector<std::vector<std::string>>{{"Licenses"}}));
            ASSERT_TRUE(table.userTapRow({5, 0}));
            settle();
            ASSERT_EQ(navigation->topViewController()->kind(), "LicenseController");
        }
        EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
        settle();
        EXPECT_EQ(split->presentedViewController(), nullptr);
    }
}

TEST_F(SplitControllerTest, ANewEditorsIDNeverOverflows) {
    document->project->editors = {storedEditor(std::numeric_limits<std::int64_t>::max(), "Last"), storedEditor(1, "First")};
    open();
    ui::Pasteboard::general().string = "https://example.com/";
    ASSERT_TRUE(choose("Paste from URL"));
    const auto editors = readableEditors(*document->project);
    ASSERT_EQ(editors.size(), 3u);
    EXPECT_EQ(editors[2].id, 2);
    EXPECT_EQ(editors[2].title, "Editor 2");

    document->project->editors = {storedEditor(2, "x"), storedEditor(7, "y")};
    ASSERT_TRUE(choose("Paste from URL"));
    EXPECT_EQ(readableEditors(*document->project).back().id, 8);
}

TEST_F(SplitControllerTest, CompactWidthShowsTheTabBarAndATapOnTheSelectedTabScrollsToTheTop) {
    open();
    connectTunnel();
    window->resize({390, 844});
    settle();
    ASSERT_TRUE(split->isCollapsed());
    EXPECT_EQ(window->visibleViewController(), split->tabBar->historyController.get());
    std::vector<std::string> tabs;
    for (const auto& controller : split->tabBar->viewControllers()) tabs.push_back(*controller->tabBarItem->title);
    EXPECT_EQ(tabs, (std::vector<std::string>{"History", "Sockets", "Editors"}));

    std::vector<Events::Proxy> events;
    for (int i = 0; i < 60; ++i) events.push_back(test::requestEvent(foundation::UUID(), test::getRequest("/" + std::to_string(i))));
    feed(events);
    ui::TableView& table = split->tabBar->historyController->tableView();
    ASSERT_EQ(table.numberOfRowsInSection(0), 60) << "the batch refreshed the compact list";
    table.userScroll({0, 1200});
    settle();
    ASSERT_GT(table.contentOffset().y, 0);
    const auto scrolled = table.contentOffset();

    split->tabBar->userSelectTab(0);
    settle();
    EXPECT_EQ(table.indexPathsForVisibleRows().front(), (ui::IndexPath{0, 0}));
    split->tabBar->userSelectTab(0);
    settle();
    EXPECT_EQ(table.contentOffset().y, scrolled.y) << "a second tap returns";
    split->tabBar->userSelectTab(1);
    EXPECT_EQ(split->tabBar->selectedIndex(), 1u);
}

TEST_F(SplitControllerTest, WideningToRegularClosesTheCompactDetailSheet) {
    open();
    connectTunnel();
    feed({test::requestEvent(foundation::UUID(), test::getRequest("/first")),
          test::requestEvent(foundation::UUID(), test::getRequest("/second"))});
    window->resize({390, 844});
    settle();
    HistoryController& compact = *split->tabBar->historyController;
    compact.tableView().userTapRow({0, 0});
    settle();
    auto* sheet = dynamic_cast<ui::NavigationController*>(split->presentedViewController());
    ASSERT_NE(sheet, nullptr) << "the detail sheet is up";
    ASSERT_NE(dynamic_cast<TransactionController*>(sheet->viewControllers().front().get()), nullptr);
    ASSERT_TRUE(compact.messageState);

    window->resize({1280, 800});
    settle();
    EXPECT_FALSE(split->isCollapsed());
    EXPECT_EQ(split->presentedViewController(), nullptr) << "nothing covers the regular history";
    EXPECT_FALSE(compact.messageState) << "the compact list no longer shows an entry";
    EXPECT_TRUE(compact.tableView().indexPathsForSelectedRows().empty());

    // Narrowed again, the list shows without a sheet; a tap opens the detail as before.
    window->resize({390, 844});
    settle();
    EXPECT_EQ(split->presentedViewController(), nullptr);
    compact.tableView().userTapRow({0, 1});
    settle();
    EXPECT_NE(dynamic_cast<ui::NavigationController*>(split->presentedViewController()), nullptr);
}

// The compact history appends an editor for an entry's request, then tells the tab bar.
TEST_F(SplitControllerTest, EditingAnEntryInCompactWidthLandsOnTheEditorsTabWithTheNewestEditorOpen) {
    document->project->editors = {storedEditor(4, "Older")};
    open();
    window->resize({390, 844});
    settle();
    document->project->editors.push_back(storedEditor(5, "Editor 5"));
    split->tabBar->historyController->editingEntry();
    settle();
    EXPECT_EQ(split->tabBar->selectedIndex(), 2u);
    auto* editorScreen = dynamic_cast<EditorController*>(window->visibleViewController());
    ASSERT_NE(editorScreen, nullptr);
    EXPECT_EQ(editorScreen->editor.id, 5);
    EXPECT_EQ(sidebarRows(1), (std::vector<std::string>{"Editors", "Editor 5", "Older"})) << "the sidebar was rebuilt";
}

TEST_F(SplitControllerTest, CloseStopsTheTunnelThisDocumentStartedAndEveryScreenGoes) {
    open();
    connectTunnel();
    split->historyController->loadViewIfNeeded();
    ASSERT_TRUE(choose("Close Document"));
    // The stop's flush asks the tunnel again after a moment.
    advance(1);
    EXPECT_FALSE(capture->tunnelManager()->status().isConnected());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    split.reset();
    settle();
    auto again = Document::make(document->fileURL());
    EXPECT_NO_THROW(again->open()) << "the lock is released";
    const auto& deinits = ui::deinitRecord();
    for (const char* name : {"SplitController", "Sidebar", "TabBarController", "HistoryStackController",
                             "SocketsStackController", "HistoryController", "SocketsController",
                             "EditorsController"}) {
        EXPECT_NE(std::find(deinits.begin(), deinits.end(), name), deinits.end()) << name;
    }
}

// The document is closed, and its lock released, even when the screen's dismissal cannot go as planned.
TEST_F(SplitControllerTest, CloseClosesTheDocumentWhileSomethingIsPresentedOrTheScreenIsAlreadyLeaving) {
    document->project->editors = {storedEditor(1, "a")};
    open();
    swipe(1, true);
    ASSERT_NE(alert(), nullptr) << "the rename prompt is up";
    split->close();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_NO_THROW(Document::make(document->fileURL())->open());

    split = nullptr;
    settle();
    auto other = Document::make(document->fileURL());
    other->open();
    auto otherCapture = DocumentCapture::make(other, settings, FileCache(directory / "data"));
    auto leaving = std::make_shared<SplitController>(otherCapture);
    root->present(leaving, false);
    settle();
    root->dismiss(true);  // on its way out
    leaving->close();
    leaving.reset();
    // The close goes on without its screen.
    settle();
    EXPECT_NO_THROW(Document::make(document->fileURL())->open());
    other->close();
}

// The close runs on the main loop, step by step: Close is answered at once with a modal alert saying what is
// under way, so that nothing below it acts on the document (the page keeps drawing meanwhile), while the stop
// takes in what the tunnel holds and the save follows; a second Close does nothing. Once closed, every screen
// is gone and the project holds what was captured.
TEST_F(SplitControllerTest, CloseIsAnsweredAtOnceAndShowsThatTheDocumentIsClosingUntilItIs) {
    openWithAnExchangeAndAProxySlowToStop();
    ASSERT_TRUE(choose("Close Document"));
    // The proxy has not said that it stopped: the stop's flush asks again as the clock moves.
    EXPECT_TRUE(split->isClosing());
    EXPECT_FALSE(split->isDocumentClosed());
    ASSERT_NE(split->closingAlert(), nullptr);
    EXPECT_EQ(split->closingAlert()->title(), "Closing “Project”…");
    EXPECT_EQ(split->closingAlert()->message, "What was captured is taken in and saved.");
    EXPECT_GT(ui::inputFloor(*window), 0u) << "the document's window takes no input while it closes";
    EXPECT_FALSE(ui::acceptsUserInput(split->sidebar->view()));
    EXPECT_TRUE(document->hasUnsavedChanges());
    split->close();
    advance(1);
    EXPECT_FALSE(split->isDocumentClosed());
    ASSERT_TRUE(tunnel->answerHeldStop());
    advance(1);
    EXPECT_TRUE(split->isDocumentClosed());
    EXPECT_EQ(split->closeFailure(), std::nullopt);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    auto reopened = Document::make(document->fileURL());
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 1u);
    reopened->close();
}

// Close Anyway while the stop still waits for the tunnel (a second Ctrl-C): the close does not wait for the
// rest, saves what was taken in, and says what it could not keep.
TEST_F(SplitControllerTest, CloseAnywayDuringTheTakeInClosesWithoutWaitingAndSaysWhatWasNotKept) {
    openWithAnExchangeAndAProxySlowToStop();
    split->close();
    advance(1);
    ASSERT_FALSE(split->isDocumentClosed()) << "the flush waits for the proxy's stop";
    split->closeAnyway();
    settle();
    EXPECT_TRUE(split->isDocumentClosed());
    EXPECT_EQ(split->closeFailure(),
              "the close did not wait for the tunnel: what it still held (how much is not known) was not kept");
    EXPECT_FALSE(capture->tunnelManager()->status().isConnected());
    auto reopened = Document::make(document->fileURL());
    reopened->open();
    EXPECT_EQ(reopened->project->history.entries.size(), 1u) << "what was taken in is saved";
    reopened->close();
}

// Two documents open at once: the one whose manager started the tunnel takes its events.
TEST_F(SplitControllerTest, OnlyTheDocumentThatStartedTheTunnelPollsIt) {
    open();
    Document::createEmpty(directory / "Second.tarn");
    auto second = Document::make(directory / "Second.tarn");
    second->open();
    auto secondCapture = DocumentCapture::make(second, settings, FileCache(directory / "data"));
    settle();
    connectTunnel();
    EXPECT_TRUE(capture->tunnelReader()->isReading());
    EXPECT_FALSE(secondCapture->tunnelReader()->isReading());
    feed({test::requestEvent(foundation::UUID())});
    EXPECT_EQ(capture->entryStore()->runAndWait([](EntryStore& s) { return s.count(); }), 1u);
    EXPECT_EQ(secondCapture->entryStore()->runAndWait([](EntryStore& s) { return s.count(); }), 0u);

    secondCapture->close();
    settle();
    EXPECT_TRUE(capture->tunnelManager()->status().isConnected()) << "closing the other document leaves the tunnel alone";
}

}  // namespace
}  // namespace tarn
