#include "App/Views/SelectionController.h"

#include <gtest/gtest.h>

#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using Strings = std::set<std::string>;

class SelectionControllerTest : public WindowFixture {
protected:
    void open(Strings options, Strings inactive = {}) {
        root = show(std::make_shared<ui::ViewController>());
        list = std::make_shared<tarn::SelectionController>("Add Host", "Hosts", std::nullopt,
                                                           ui::Font::preferredFont(ui::TextStyle::body),
                                                           ui::KeyboardType::URL, "Add", options, inactive, Strings{});
        list->selecting = [this](const Strings& chosen) { reported.push_back(chosen); };
        root->present(std::make_shared<ui::NavigationController>(list), false);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> texts;
        for (const auto& row : list->tableView().rowTexts()) texts.push_back(ui::joinTexts(row));
        return texts;
    }
    ui::BarButtonItem& confirm() { return *list->navigationItem().rightBarButtonItem(); }
    void tapRow(const std::string& option) {
        const auto rowsNow = rows();
        auto found = std::find(rowsNow.begin(), rowsNow.end(), option);
        ASSERT_NE(found, rowsNow.end()) << option;
        list->tableView().userTapRow({0, static_cast<int>(found - rowsNow.begin())});
    }
    void search(const std::string& text) {
        ui::TextField& field = list->searchController->searchBar().searchTextField();
        field.becomeFirstResponder();
        while (!field.text()->empty()) field.deleteBackward();
        ui::userType(field, text);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<tarn::SelectionController> list;
    std::vector<Strings> reported;
};

TEST_F(SelectionControllerTest, ListsOptionsInFileBrowserOrderUnderTheHeader) {
    open({"b10", "B2", "a1"});
    EXPECT_EQ(rows(), (std::vector<std::string>{"a1", "B2", "b10"}));
    EXPECT_EQ(list->tableView().headerTitle(0), "Hosts");
    EXPECT_EQ(list->tableView().footerTitle(0), std::nullopt);
    EXPECT_EQ(list->searchController->searchBar().placeholder, "Search");
    EXPECT_FALSE(confirm().isEnabled);
    EXPECT_EQ(confirm().displayedTitle(), "Add");
}

TEST_F(SelectionControllerTest, SearchIsACaseSensitiveSubstringAndKeepsTicks) {
    open({"api-server", "API-server", "cdn"});
    tapRow("cdn");
    search("api");
    EXPECT_EQ(rows(), (std::vector<std::string>{"api-server"}));
    EXPECT_EQ(list->searchController->searchBar().searchTextField().keyboardType, ui::KeyboardType::URL);
    search("");
    EXPECT_EQ(rows(), (std::vector<std::string>{"api-server", "API-server", "cdn"}));
    EXPECT_EQ(list->tableView().cellForRowAt({0, 2})->accessoryType, ui::TableViewCellAccessoryType::checkmark);
}

TEST_F(SelectionControllerTest, TicksCountOnTheConfirmButtonAndInactiveOptionsCannotBeTicked) {
    open({"a.com", "b.com", "c.com"}, {"c.com"});
    tapRow("c.com");
    EXPECT_FALSE(confirm().isEnabled);
    EXPECT_EQ(list->tableView().cellForRowAt({0, 2})->textLabel()->textColor, ui::Color::tertiaryLabel());

    tapRow("a.com");
    tapRow("b.com");
    EXPECT_EQ(confirm().displayedTitle(), "Add (2)");
    EXPECT_TRUE(confirm().isEnabled);
    tapRow("a.com");
    tapRow("b.com");
    EXPECT_EQ(confirm().displayedTitle(), "Add");
    EXPECT_FALSE(confirm().isEnabled);
    EXPECT_TRUE(list->tableView().indexPathsForSelectedRows().empty()) << "taps deselect their rows";

    tapRow("b.com");
    confirm().userTap();
    drain();
    EXPECT_EQ(reported, (std::vector<Strings>{{"b.com"}}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SelectionControllerTest, CancelReportsNothing) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "Cancel");
        open({"a.com"});
        std::weak_ptr<tarn::SelectionController> weakList = list;
        tapRow("a.com");
        if (byKey) EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
        else list->navigationItem().leftBarButtonItem()->userTap();
        list.reset();
        drain();
        EXPECT_TRUE(reported.empty());
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_TRUE(weakList.expired()) << "closing the list destroys it";
    }
}

TEST_F(SelectionControllerTest, AnEmptySetShowsAnEmptyTable) {
    open({});
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(confirm().isEnabled);
}

}  // namespace
