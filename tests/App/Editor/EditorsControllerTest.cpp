// The editors list over a real project document: what it creates, renames, deletes and sorts lands in the saved
// "project.plist", read back with Python's plistlib; and the order and pasted URLs it relies on.

#include "App/Editor/EditorsController.h"

#include "App/Editor/EditorCell.h"
#include "App/Editor/EditorList.h"
#include "App/Editor/TargetController.h"
#include "App/Views/SharedCells.h"
#include "App/Views/SharedViews.h"
#include "EditorScreenTesting.h"
#include "App/Requests/Support.h"

namespace tarn {
namespace {

using test::bytes;
using test::text;
using Key = Editor::Sorting::Key;
using Order = Editor::Sorting::Order;
using Rows = std::vector<std::vector<std::string>>;

class EditorsControllerTest : public test::EditorScreenFixture {
protected:
    std::shared_ptr<EditorsController> showList() {
        auto list = std::make_shared<EditorsController>(document, nullptr, cookieJar, settings);
        list->updating = [this] { ++updates; };
        navigation = std::make_shared<ui::NavigationController>(list);
        window->setRootViewController(navigation);
        settle();
        return list;
    }

    static std::shared_ptr<ui::Menu> addMenu(EditorsController& list) {
        return list.navigationItem().leftBarButtonItems->at(1)->userTap();
    }

    // The request editor the list opened, popped off again.
    EditorController* openedEditor() { return dynamic_cast<EditorController*>(navigation->topViewController()); }
    void backToList() {
        navigation->popToRootViewController(false);
        settle();
    }

    bool isEmptyStateShown(EditorsController& list) {
        auto* background = dynamic_cast<TableBackgroundView*>(list.tableView().backgroundView().get());
        return background && ui::visibleTexts(*background) ==
                                 std::vector<std::string>{"No Editors",
                                                          "Add new editors using the + button above or by editing any "
                                                          "request in the message history."};
    }

    // Saves the document now and reads its editors back with plistlib, one line each.
    std::vector<std::string> savedEditors() {
        bool saved = false;
        document->save([&](std::optional<std::string> failure) {
            EXPECT_FALSE(failure) << *failure;
            saved = true;
        });
        EXPECT_TRUE(runUntil([&] { return saved; }));
        const auto result = test::runScript("read_editors.py", "'" + (directory / "Project.tarn").string() + "'",
                                            directory.path());
        EXPECT_EQ(result.exitCode, 0) << result.output;
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = result.output.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(result.output.substr(start, end - start));
        return lines;
    }

    std::shared_ptr<ui::NavigationController> navigation;
    int updates = 0;
};

// Create (from the target form and from a pasted URL), rename, delete and sort, each through the screen.
TEST_F(EditorsControllerTest, ChangesLandInTheSavedProject) {
    auto list = showList();
    EXPECT_TRUE(isEmptyStateShown(*list));

    ASSERT_TRUE(ui::chooseMenuPath(*addMenu(*list), {"Add Editor"}));
    settle();
    auto* form = dynamic_cast<TargetController*>(
        dynamic_cast<ui::NavigationController&>(*navigation->presentedViewController()).topViewController());
    ASSERT_TRUE(form);
    auto& host = *dynamic_cast<TextFieldCell&>(*form->tableView().cellForRowAt({0, 0})).textField;
    ui::userType(host, "example.org");
    form->navigationItem().rightBarButtonItem()->userTap();
    settle();
    EXPECT_FALSE(navigation->presentedViewController());
    ASSERT_TRUE(openedEditor());
    EXPECT_EQ(openedEditor()->editor.id, 1);
    backToList();

    ui::Pasteboard::general().string = "HTTP://Example.test:8080/a%20b/%0D%0A?q=%26x#frag";
    ASSERT_TRUE(ui::chooseMenuPath(*addMenu(*list), {"Paste from URL"}));
    settle();
    ASSERT_TRUE(openedEditor());
    backToList();
    EXPECT_FALSE(isEmptyStateShown(*list));
    EXPECT_EQ(list->tableView().rowTexts(),
              (Rows{{"Editor 1", "GET / HTTP/1.1", "example.org:443", "51 bytes"},
                    {"Editor 2", "GET /a%20b/%0D%0A?q=%26x HTTP/1.1", "Example.test:8080", "71 bytes"}}));

    ASSERT_TRUE(list->tableView().userFullSwipeRow({0, 1}, true));
    settle();
    auto* prompt = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->title(), "Rename Editor");
    EXPECT_EQ(prompt->textFields().at(0)->text(), "Editor 2");
    prompt->textFields().at(0)->becomeFirstResponder();
    prompt->textFields().at(0)->selectAll();
    ui::userType(*prompt->textFields().at(0), "Zeta");
    ASSERT_TRUE(prompt->userTapAction("OK"));
    settle();

    ASSERT_TRUE(list->tableView().userFullSwipeRow({0, 0}, false));
    settle();
    ui::Pasteboard::general().string = "//example.net";
    ASSERT_TRUE(ui::chooseMenuPath(*addMenu(*list), {"Paste from URL"}));
    backToList();

    EXPECT_EQ(list->tableView().rowTexts(),
              (Rows{{"Editor 3", "GET / HTTP/1.1", "example.net:443", "51 bytes"},
                    {"Zeta", "GET /a%20b/%0D%0A?q=%26x HTTP/1.1", "Example.test:8080", "71 bytes"}}));
    const auto title = [&]() -> ui::Button& { return dynamic_cast<ui::Button&>(*list->navigationItem().titleView.get()); };
    EXPECT_EQ(title().configuration->image, ui::Image::systemName("chevron.up"));
    ASSERT_TRUE(ui::chooseMenuPath(*title().userTap(), {"Sort by Name"}));
    EXPECT_EQ(list->sortedEditors.front().title, "Zeta");
    EXPECT_EQ(title().configuration->image, ui::Image::systemName("chevron.down"));
    EXPECT_EQ(ui::menuEntries(*title().menu.get()).at(0).state, ui::MenuElementState::on);
    EXPECT_EQ(settings.editorSorting(), (Editor::Sorting{Key::title, Order::descending}));
    EXPECT_GE(updates, 5);

    EXPECT_EQ(savedEditors(),
              (std::vector<std::string>{
                  R"(2 'Zeta' Example.test:8080:False 0 no draft 'GET /a%20b/%0D%0A?q=%26x HTTP/1.1\nHost: Example.test\nConnection: close\n')",
                  R"(3 'Editor 3' example.net:443:True 0 no draft 'GET / HTTP/1.1\nHost: example.net\nConnection: close\n')"}));

    // A new list starts with the stored order.
    EXPECT_EQ(std::make_shared<EditorsController>(document, nullptr, cookieJar, settings)->sorting,
              (Editor::Sorting{Key::title, Order::descending}));

    auto menu = list->tableView().userOpenContextMenu({0, 0});
    ASSERT_TRUE(menu);
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Delete All...", "Delete", "Rename"}));
    ASSERT_TRUE(ui::chooseMenuPath(*menu, {"Delete All..."}));
    settle();
    auto* confirmation = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(confirmation->message, "All editors will be deleted. This action cannot be undone.");
    ASSERT_TRUE(confirmation->userTapAction("Delete"));
    settle();
    EXPECT_TRUE(isEmptyStateShown(*list));
    EXPECT_TRUE(savedEditors().empty());
    ui::Pasteboard::general().string = "http://example.com";
    ASSERT_TRUE(ui::chooseMenuPath(*addMenu(*list), {"Paste from URL"}));
    EXPECT_EQ(document->project->editors.at(0).id, 1);
}

// An edit in the request editor the list opened reaches the project's editor of the same id.
TEST_F(EditorsControllerTest, TheOpenedEditorsChangesReachTheProject) {
    auto list = showList();
    for (const char* url : {"http://a.test/", "http://b.test/", "http://c.test/"}) {
        ui::Pasteboard::general().string = url;
        list->pasteFromURL();
    }
    settle();
    // The owner added an editor itself.
    document->project->editors.push_back(makeEditor(HTTP::Target{"d.test", 80, false}, "GET / HTTP/1.1\n"));
    document->project->editors.back().id = 9;
    document->project->editors.back().title = "Editor 9";
    list->reloadEditors();
    list->openLatestEditor();
    settle();
    ASSERT_TRUE(openedEditor());
    EXPECT_EQ(openedEditor()->editor.id, 9);
    backToList();

    ASSERT_TRUE(list->tableView().userTapRow({0, 1}));
    settle();
    ASSERT_TRUE(openedEditor());
    EXPECT_EQ(openedEditor()->editor.id, 2);
    ui::userType(*openedEditor()->requestController->messageViewController->editorView->textView, "X");
    const Editor& stored = document->project->editors.at(1);
    ASSERT_TRUE(stored.draft);
    EXPECT_NE(text(stored.draft->data).find('X'), std::string::npos);
    EXPECT_TRUE(document->hasUnsavedChanges());
}

TEST(EditorListTest, SortingIsStableInBothDirections) {
    const auto editor = [](std::int64_t id, std::string title, std::int64_t timestamp) {
        Editor e;
        e.id = id;
        e.title = std::move(title);
        e.timestamp = timestamp;
        return e;
    };
    const std::vector<Editor> editors{editor(1, "Editor 10", 5), editor(2, "Editor 2", 7), editor(3, "same", 5),
                                      editor(4, "same", 9)};
    const auto ids = [&](Editor::Sorting sorting) {
        std::vector<std::int64_t> result;
        for (const Editor& e : sortedEditors(editors, sorting)) result.push_back(e.id);
        return result;
    };
    EXPECT_EQ(ids({Key::title, Order::ascending}), (std::vector<std::int64_t>{2, 1, 3, 4}));
    EXPECT_EQ(ids({Key::title, Order::descending}), (std::vector<std::int64_t>{3, 4, 1, 2}));
    EXPECT_EQ(ids({Key::date, Order::ascending}), (std::vector<std::int64_t>{1, 3, 2, 4}));
    EXPECT_EQ(ids({Key::date, Order::descending}), (std::vector<std::int64_t>{4, 2, 1, 3}));

    Editor::Sorting sorting;
    sorting = nextSorting(sorting, Key::title);
    EXPECT_EQ(sorting, (Editor::Sorting{Key::title, Order::descending}));
    sorting = nextSorting(sorting, Key::date);
    EXPECT_EQ(sorting, (Editor::Sorting{Key::date, Order::descending}));
    sorting = nextSorting(sorting, Key::date);
    EXPECT_EQ(sorting, (Editor::Sorting{Key::date, Order::ascending}));
}

TEST(EditorListTest, PastedURLs) {
    struct Case {
        std::string text;
        std::optional<HTTP::Target> target;
        std::string hostHeader;
        std::string path;
    };
    const Case cases[] = {
        {"http://example.org/a", HTTP::Target{"example.org", 80, false}, "example.org", "/a"},
        {"https://example.org", HTTP::Target{"example.org", 443, true}, "example.org", "/"},
        {"HTTPS://example.org:8443/?", HTTP::Target{"example.org", 8443, true}, "example.org", "/?"},
        {"http://example.org:443/", HTTP::Target{"example.org", 443, false}, "example.org", "/"},
        {"//example.org/x#top", HTTP::Target{"example.org", 443, true}, "example.org", "/x"},
        {"http://[::1]:8080/p?a=%20", HTTP::Target{"::1", 8080, false}, "[::1]", "/p?a=%20"},
        {"https://user:pass@example.org/%2Fx%0A", HTTP::Target{"example.org", 443, true}, "example.org", "/%2Fx%0A"},
        {"example.org/path", std::nullopt, "", ""},
        {"ftp://example.org/", std::nullopt, "", ""},
        {"http://exa%0D%0Ample.org/", std::nullopt, "", ""},
        {"http://exa%20mple.org/", std::nullopt, "", ""},
        {"not a url at all", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto pasted = pastedTarget(c.text);
        ASSERT_EQ(pasted.has_value(), c.target.has_value());
        if (!pasted) continue;
        EXPECT_EQ(pasted->target, *c.target);
        EXPECT_EQ(pasted->hostHeader, c.hostHeader);
        EXPECT_EQ(pasted->path, c.path);
    }
}

TEST(EditorCellTest, ShowsTheLastRequestAndReusesNothing) {
    EditorCell cell(ui::TableViewCellStyle::standard, "editor");
    const auto texts = [&] {
        return std::vector<std::optional<std::string>>{cell.titleLabel->text(), cell.dataLabel->text(),
                                                       cell.targetLabel->text(), cell.sizeLabel->text()};
    };
    Editor editor;
    editor.title = "Big";
    editor.target = HTTP::Target{"example.org", 443, true};
    std::string request = "POST /upload HTTP/1.1\r\nHost: example.org\r\n\r\n";
    request.resize(2048, 'x');
    editor.messages = {Editor::Message{bytes("GET / HTTP/1.1\n")},
                       Editor::Message{bytes(request), bytes(std::string(100000, 'y')), 1.0}};
    cell.configure(editor);
    EXPECT_EQ(texts(), (std::vector<std::optional<std::string>>{"Big", "POST /upload HTTP/1.1", "example.org:443", "2 KB"}));

    Editor other;
    other.title = "Odd";
    other.messages = {Editor::Message{bytes("GET /\xff\xfe HTTP/1.1")}};
    cell.configure(other);
    EXPECT_EQ(texts(), (std::vector<std::optional<std::string>>{"Odd", "GET /\uFFFD\uFFFD HTTP/1.1", "No target", "16 bytes"}));
}

}  // namespace
}  // namespace tarn
