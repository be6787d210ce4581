#include <gtest/gtest.h>

#include "App/Settings/EnabledItemsController.h"
#include "App/Settings/KeyValueController.h"
#include "App/Settings/StringsController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class ListEditorsTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        show(root);
    }
    template <class Screen> std::shared_ptr<Screen> present(std::shared_ptr<Screen> screen) {
        root->present(std::make_shared<ui::NavigationController>(screen), false);
        drain();
        return screen;
    }
    ui::AlertController* alert() {
        const auto chain = window->presentationChain();
        return dynamic_cast<ui::AlertController*>(chain.back());
    }
    // Fills the prompt's fields and taps its button.
    void answer(const std::vector<std::string>& texts, const std::string& button = "OK") {
        drain();
        ui::AlertController* prompt = alert();
        ASSERT_NE(prompt, nullptr);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ui::TextField& field = *prompt->textFields().at(i);
            ui::userType(field, "");
            field.userClear();
            ui::userType(field, texts[i]);
        }
        ASSERT_TRUE(prompt->userTapAction(button));
        drain();
    }
    void tapAdd(ui::ViewController& screen) { screen.navigationItem().rightBarButtonItem()->userTap(); }

    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
};

std::vector<std::string> names(const std::vector<EnabledItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.name + (item.isEnabled ? "" : " (off)"));
    return result;
}

TEST_F(ListEditorsTest, EnabledItemsSwitchAddSortedRefuseDuplicatesDeleteAndRestore) {
    std::vector<std::vector<EnabledItem>> updates;
    auto screen = std::make_shared<EnabledItemsController>("Content Type", "Content Types", "text/html",
                                                           std::vector<EnabledItem>{{"item10", true}, {"b", false}},
                                                           std::vector<EnabledItem>{{"x", false}, {"a", true}});
    screen->updating = [&](const std::vector<EnabledItem>& items) { updates.push_back(items); };
    present(screen);
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(screen->title(), "Content Types");
    EXPECT_EQ(table.rowTexts(0), (Rows{{"item10"}, {"b"}, {"Add content type"}}));
    EXPECT_EQ(table.rowTexts(1), (Rows{{"Restore All Defaults"}}));
    EXPECT_EQ(table.footerTitle(0), "Select to enable and swipe to delete items.");
    EXPECT_EQ(table.cellForRowAt({0, 1})->imageView()->image->name(), "circle");

    table.userTapRow({0, 1});
    EXPECT_EQ(names(updates.back()), (std::vector<std::string>{"item10", "b"}));
    EXPECT_EQ(table.cellForRowAt({0, 1})->imageView()->image->name(), "checkmark.circle.fill");

    table.userTapRow({0, 2});
    drain();
    EXPECT_EQ(alert()->title(), "Add Content Type");
    EXPECT_EQ(alert()->textFields()[0]->placeholder, "text/html");
    answer({"item2"});
    EXPECT_EQ(table.rowTexts(0), (Rows{{"b"}, {"item2"}, {"item10"}, {"Add content type"}}));
    EXPECT_EQ(table.lastScrolledRow(), (ui::IndexPath{0, 1}));

    const std::size_t before = updates.size();
    tapAdd(*screen);
    answer({"b"});
    drain();
    EXPECT_EQ(alert()->title(), "Item already exists");
    answer({});
    EXPECT_EQ(updates.size(), before);
    tapAdd(*screen);
    answer({" B"});
    EXPECT_EQ(names(updates.back()), (std::vector<std::string>{" B", "b", "item2", "item10"}));

    EXPECT_EQ(table.userPerformSwipeAction({0, 0}, false, "Delete"), true);
    EXPECT_EQ(names(updates.back()), (std::vector<std::string>{"b", "item2", "item10"}));
    EXPECT_EQ(table.userSwipeRow({0, 3}, false), std::nullopt) << "the Add row";
    EXPECT_EQ(table.userSwipeRow({1, 0}, false), std::nullopt) << "the Restore row";

    table.userTapRow({1, 0});
    EXPECT_EQ(names(updates.back()), (std::vector<std::string>{"x (off)", "a"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"x"}, {"a"}, {"Add content type"}}));
}

TEST_F(ListEditorsTest, StringsEditMoveWithinTheListAndSortOnAdd) {
    std::vector<std::vector<std::string>> updates;
    auto screen = std::make_shared<StringsController>("Host", "Hosts", "*.example.com", std::vector<std::string>{"c", "a"},
                                                      std::nullopt, true);
    screen->updating = [&](const std::vector<std::string>& strings) { updates.push_back(strings); };
    present(screen);
    ui::TableView& table = screen->tableView();
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(table.rowTexts(0), (Rows{{"c"}, {"a"}, {"Add host"}}));
    EXPECT_EQ(screen->editingStyleForRowAt(table, {0, 2}), ui::TableViewCellEditingStyle::insert);

    table.userTapRow({0, 1});
    drain();
    EXPECT_EQ(alert()->title(), "Edit Host");
    EXPECT_EQ(alert()->textFields()[0]->text(), "a");
    answer({"c"});
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"c", "c"})) << "an edit neither sorts nor refuses";

    EXPECT_TRUE(table.userMoveRow({0, 0}, {0, 1}));
    table.userTapRow({0, 0});
    answer({"b"});
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"b", "c"}));

    tapAdd(*screen);
    answer({"c"});
    drain();
    EXPECT_EQ(alert()->title(), "Item already exists");
    answer({});
    tapAdd(*screen);
    answer({"a"});
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"a"}, {"b"}, {"c"}, {"Add host"}}));

    // A string dropped on the Add row lands above it.
    EXPECT_TRUE(table.userMoveRow({0, 0}, {0, 3}));
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(table.userTapEditingControl({0, 1}));
    EXPECT_TRUE(table.userTapDeleteConfirmation({0, 1}));
    EXPECT_EQ(updates.back(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"b"}, {"a"}, {"Add host"}}));

    screen->allowMove = false;
    EXPECT_FALSE(table.userMoveRow({0, 0}, {0, 1}));
}

TEST_F(ListEditorsTest, KeyValuePairsAddEditAndMoveWithoutSorting) {
    std::vector<std::vector<KeyValueController::Item>> updates;
    auto screen = std::make_shared<KeyValueController>(
        "Host Resolution", "Host Resolutions", "Add Resolution", "Edit Resolution", "Host", "Address",
        std::vector<KeyValueController::Item>{{"b.test", "10.0.0.2", false}}, std::nullopt,
        "Resolve hosts to other addresses.", true);
    screen->updating = [&](const std::vector<KeyValueController::Item>& items) { updates.push_back(items); };
    present(screen);
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.headerTitle(0), std::nullopt);
    EXPECT_EQ(table.footerTitle(0), "Resolve hosts to other addresses.");
    EXPECT_EQ(table.rowTexts(0), (Rows{{"b.test", "10.0.0.2"}, {"Add Resolution"}}));

    table.userTapRow({0, 0});
    drain();
    EXPECT_EQ(alert()->title(), "Edit Resolution");
    answer({"a.test", "10.0.0.1"});
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates.back()[0], (KeyValueController::Item{"a.test", "10.0.0.1", false})) << "an edit keeps the flag";

    tapAdd(*screen);
    drain();
    EXPECT_EQ(alert()->title(), "Add Resolution");
    answer({"a.test", ""});
    EXPECT_EQ(updates.back().back(), (KeyValueController::Item{"a.test", "", true})) << "repeated keys are kept, last";
    EXPECT_TRUE(table.userMoveRow({0, 1}, {0, 0}));
    EXPECT_EQ(updates.back()[0].value, "");
    EXPECT_EQ(table.rowTexts(0).back(), (std::vector<std::string>{"Add Resolution"}));
    EXPECT_TRUE(table.userTapEditingControl({0, 0}));
    EXPECT_TRUE(table.userTapDeleteConfirmation({0, 0}));
    EXPECT_EQ(updates.back(), (std::vector<KeyValueController::Item>{{"a.test", "10.0.0.1", false}}));
    EXPECT_TRUE(table.userTapEditingControl({0, 1}));
    drain();
    EXPECT_EQ(alert()->title(), "Add Resolution");
}

TEST_F(ListEditorsTest, EnabledKeyValuePairsSwitchAddAndDelete) {
    std::vector<std::vector<EnabledKeyValueController::Item>> updates;
    auto screen = std::make_shared<EnabledKeyValueController>("Header", "Headers", "Name", "Value",
                                                              std::vector<EnabledKeyValueController::Item>{{"X-A", "1", true}});
    screen->updating = [&](const std::vector<EnabledKeyValueController::Item>& items) { updates.push_back(items); };
    present(screen);
    ui::TableView& table = screen->tableView();
    EXPECT_FALSE(table.isEditing());
    EXPECT_EQ(table.rowTexts(0), (Rows{{"X-A", "1"}, {"Add header"}}));

    table.userTapRow({0, 0});
    EXPECT_FALSE(updates.back()[0].isEnabled);
    EXPECT_EQ(table.cellForRowAt({0, 0})->imageView()->image->name(), "circle");
    table.userTapRow({0, 1});
    drain();
    EXPECT_EQ(alert()->title(), "Add Header");
    answer({"", ""});
    EXPECT_EQ(updates.back().size(), 2u);
    EXPECT_EQ(table.userSwipeRow({0, 2}, false), std::nullopt);
    table.userPerformSwipeAction({0, 0}, false, "Delete");
    EXPECT_EQ(updates.back(), (std::vector<EnabledKeyValueController::Item>{{"", "", true}}));
}

TEST_F(ListEditorsTest, EscapeClosesTheEditor) {
    present(std::make_shared<StringsController>("Host", "Hosts", "", std::vector<std::string>{}, std::nullopt, false));
    ui::clearDeinitRecord();
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(ui::deinitRecord(), (std::vector<std::string>{"StringsController"}));
}

}  // namespace
}  // namespace tarn
