#include "App/Rewrites/RewritesController.h"

#include <gtest/gtest.h>

#include "App/Rewrites/RewriteController.h"
#include "App/Rules/PropertyListItems.h"
#include "ScreenActions.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

using foundation::Array;
using foundation::Value;

Rewrite rule(std::string title, bool isEnabled = false) {
    Rewrite rewrite = Rewrite::newRule(std::move(title));
    rewrite.isEnabled = isEnabled;
    return rewrite;
}

std::vector<std::string> titles(const std::vector<Rewrite>& rules) {
    std::vector<std::string> result;
    for (const Rewrite& r : rules) result.push_back(r.title);
    return result;
}

class RewritesControllerTest : public test::ScreenActions<test::ScreenFixture> {
protected:
    std::shared_ptr<RewritesController> openList() {
        auto list = present(std::make_shared<RewritesController>(document, settings));
        notifications.take();
        return list;
    }
    static ui::TableView& table(RewritesController& list) { return list.tableView(); }

    // The settings' rules as a reader of the suite sees them.
    std::vector<Rewrite> settingsRules() const {
        const auto stored = settings.preferences().object("rewrites");
        const auto* items = stored ? stored->get<Array>() : nullptr;
        return items ? Rewrite::decodeAll(*items) : std::vector<Rewrite>{};
    }
    std::vector<std::string> rowTitles(RewritesController& list) {
        std::vector<std::string> result;
        for (const auto& row : table(list).rowTexts(1)) result.push_back(row.at(0));
        return result;
    }
    void addRule(RewritesController& list, const std::string& title) {
        list.navigationItem().rightBarButtonItems->at(1)->userTap();
        answer({title});
    }
    void toggleStore(RewritesController& list) {
        auto* toggle = dynamic_cast<ui::Switch*>(table(list).cellForRowAt({0, 0})->accessoryView().get());
        ASSERT_NE(toggle, nullptr);
        toggle->userToggle();
    }
};

TEST_F(RewritesControllerTest, TheFirstRuleReplacesTheEmptyStateAndReachesTheSettings) {
    auto list = openList();
    EXPECT_EQ(list->title(), "Match and Replace");
    EXPECT_EQ(table(*list).rowTexts(0), (std::vector<std::vector<std::string>>{{"Use Rules Saved in Project"}}));
    EXPECT_TRUE(table(*list).rowTexts(1).empty());
    EXPECT_EQ(table(*list).headerTitle(1), std::nullopt);
    EXPECT_EQ(table(*list).footerTitle(1), std::nullopt);
    ASSERT_NE(table(*list).backgroundView(), nullptr);
    EXPECT_EQ(ui::visibleTexts(*table(*list).backgroundView()),
              (std::vector<std::string>{"No match and replace rules",
                                        "Add new rules to match to specific proxied traffic and replace message contents."}));

    const auto toggleBefore = table(*list).cellForRowAt({0, 0})->accessoryView();
    addRule(*list, "A");
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedSettings", "updatedProxyOptions"}));
    // The switch row, drawn again, keeps its switch (a screen reader on it keeps it), which still acts once.
    EXPECT_EQ(table(*list).cellForRowAt({0, 0})->accessoryView(), toggleBefore);
    ASSERT_EQ(dynamic_cast<ui::Switch&>(*toggleBefore).targetCount(ui::ControlEvent::valueChanged), 1u);
    EXPECT_EQ(table(*list).rowTexts(1), (std::vector<std::vector<std::string>>{{"A", "http(s)://*"}}));
    EXPECT_EQ(table(*list).headerTitle(1), "Rules");
    EXPECT_EQ(table(*list).backgroundView(), nullptr);
    const auto stored = settingsRules();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(foundation::encode(stored[0]), foundation::encode(Rewrite::newRule("A")));
    EXPECT_FALSE(stored[0].isEnabled);

    addRule(*list, "B");
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(titles(settingsRules()), (std::vector<std::string>{"B", "A"}));
}

TEST_F(RewritesControllerTest, RowActionsWriteTheListAndAnnounceIt) {
    settings.setRewrites({rule("A"), rule("B"), rule("C")});
    auto list = openList();
    ui::TableView& rows = table(*list);

    EXPECT_TRUE(rows.userTapRow({1, 1}));
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedSettings", "updatedRewrites", "updatedProxyOptions"}));
    EXPECT_TRUE(settingsRules().at(1).isEnabled);
    EXPECT_EQ(rows.cellForRowAt({1, 1})->imageView()->image->name(), "checkmark.circle.fill");
    EXPECT_EQ(rows.indexPathForSelectedRow(), std::nullopt);
    // A rule switches on and off: a toggle, on while enabled (a screen reader reads it checked).
    for (const auto& [at, on] : {std::pair{ui::IndexPath{1, 1}, true}, std::pair{ui::IndexPath{1, 0}, false}}) {
        const auto traits = rows.cellForRowAt(at)->accessibilityTraits;
        EXPECT_TRUE(ui::contains(traits, ui::AccessibilityTraits::toggleButton)) << at.row;
        EXPECT_EQ(ui::contains(traits, ui::AccessibilityTraits::selected), on) << at.row;
    }

    // Renaming to the same title still saves and announces.
    EXPECT_EQ(rows.userPerformSwipeAction({1, 0}, true, "Rename"), true);
    answer({"A"});
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedProxyOptions"}));
    rows.userPerformSwipeAction({1, 0}, true, "Rename");
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Rename Rule");
    answer({"First"});
    EXPECT_EQ(titles(settingsRules()), (std::vector<std::string>{"First", "B", "C"}));
    notifications.take();

    // Deleting changes which rule flags an exchange: the history hears of it.
    EXPECT_EQ(rows.userPerformSwipeAction({1, 2}, false, "Delete"), true);
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedSettings", "updatedRewrites", "updatedProxyOptions"}));
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"First", "B"}));

    auto menu = rows.userOpenContextMenu({1, 1});
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Delete All...", "Delete", "Duplicate", "Rename"}));
    EXPECT_EQ(rows.userOpenContextMenu({0, 0}), nullptr);
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Delete"}));
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"First"}));

    // Delete All asks first; Cancel keeps everything and announces nothing.
    notifications.take();
    ASSERT_TRUE(ui::chooseMenuPath(*rows.userOpenContextMenu({1, 0}), {"Delete All..."}));
    drain();
    EXPECT_EQ(alert()->message, "All rules will be deleted. This action cannot be undone.");
    answer({}, "Cancel");
    EXPECT_TRUE(notifications.take().empty());
    EXPECT_EQ(settingsRules().size(), 1u);
    ASSERT_TRUE(ui::chooseMenuPath(*rows.userOpenContextMenu({1, 0}), {"Delete All..."}));
    answer({}, "Delete");
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedSettings", "updatedRewrites", "updatedProxyOptions"}));
    EXPECT_TRUE(settingsRules().empty());
    EXPECT_NE(rows.backgroundView(), nullptr);
}

TEST_F(RewritesControllerTest, DuplicateTitlesTakeTheFirstFreeNumber) {
    struct Case {
        std::string source;
        std::vector<std::string> list;
        std::string expected;
    };
    for (const Case& c : {Case{"A", {"A"}, "A copy"}, Case{"A", {"A", "A copy"}, "A copy 2"},
                          Case{"A", {"A", "A copy", "A copy 2"}, "A copy 3"}, Case{"A copy", {"A", "A copy"}, "A copy copy"}}) {
        std::vector<Rewrite> rules;
        for (const auto& title : c.list) rules.push_back(rule(title));
        EXPECT_EQ(RewritesController::duplicateTitle(c.source, rules), c.expected) << c.source;
    }
}

TEST_F(RewritesControllerTest, ADuplicateIsDisabledUnflaggedAndAnswersWithTheDefaultResponse) {
    Rewrite responding = rule("API", true);
    responding.flag = Flag::red;
    responding.requestAction = Rewrite::Request::Action::respond;
    responding.requestResponse = {418, {{"X-Test", "1"}}, {'t', 'e', 'a'}};
    responding.match.host = "api.test";
    settings.setRewrites({responding});
    auto list = openList();

    ASSERT_TRUE(ui::chooseMenuPath(*table(*list).userOpenContextMenu({1, 0}), {"Duplicate"}));
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedProxyOptions"}));
    const auto stored = settingsRules();
    ASSERT_EQ(titles(stored), (std::vector<std::string>{"API copy", "API"}));
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_EQ(stored[0].flag, std::nullopt);
    EXPECT_EQ(stored[0].requestAction, Rewrite::Request::Action::respond);
    EXPECT_EQ(stored[0].match.host, "api.test");
    EXPECT_EQ(foundation::encode(stored[0].requestResponse), foundation::encode(Rewrite::Request::Response::defaultValue()));
    EXPECT_EQ(stored[1].requestResponse.status, 418);
}

// The editor writes back to its own rule, wherever the rule stands when the change comes.
TEST_F(RewritesControllerTest, DuplicateThenEditChangesTheRightRule) {
    settings.setRewrites({rule("A"), rule("B")});
    auto list = openList();
    ASSERT_TRUE(ui::chooseMenuPath(*table(*list).userOpenContextMenu({1, 0}), {"Duplicate"}));
    ASSERT_EQ(rowTitles(*list), (std::vector<std::string>{"A copy", "A", "B"}));

    ASSERT_TRUE(table(*list).userTapAccessoryButton({1, 1}));
    drain();
    auto* editor = dynamic_cast<RewriteController*>(topScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->title(), "A");
    notifications.take();
    auto* enable = dynamic_cast<ui::Switch*>(editor->tableView().cellForRowAt({0, 0})->accessoryView().get());
    ASSERT_NE(enable, nullptr);
    enable->userToggle();
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedProxyOptions", "updatedRewrites"}));

    const auto stored = settingsRules();
    ASSERT_EQ(titles(stored), (std::vector<std::string>{"A copy", "A", "B"}));
    EXPECT_FALSE(stored[0].isEnabled);
    EXPECT_TRUE(stored[1].isEnabled);
    EXPECT_FALSE(stored[2].isEnabled);
}

TEST_F(RewritesControllerTest, UseRulesSavedInProjectSwitchesStoresWithoutCopying) {
    settings.setRewrites({rule("Shared")});
    auto list = openList();
    toggleStore(*list);
    EXPECT_TRUE(settings.rewritesUseProject());
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedRewrites", "updatedProxyOptions"}));
    EXPECT_TRUE(table(*list).rowTexts(1).empty());
    EXPECT_NE(table(*list).backgroundView(), nullptr);

    addRule(*list, "Own");
    EXPECT_EQ(titles(document->project->rewrites()), (std::vector<std::string>{"Own"}));
    EXPECT_TRUE(document->hasUnsavedChanges());
    EXPECT_EQ(titles(settingsRules()), (std::vector<std::string>{"Shared"}));

    toggleStore(*list);
    EXPECT_FALSE(settings.rewritesUseProject());
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"Shared"}));
    EXPECT_EQ(titles(document->project->rewrites()), (std::vector<std::string>{"Own"}));
}

TEST_F(RewritesControllerTest, ItemsThisVersionCannotReadAreWrittenBackUnchanged) {
    const Value garbage = foundation::Data{'n', 'o', 't', ' ', 'a', ' ', 'p', 'l', 'i', 's', 't'};
    const Value text = "a rule of another kind";
    settings.preferences().setObject("rewrites", Array{Value(*plist::encodeItem(rule("A"))), garbage, text,
                                                       Value(*plist::encodeItem(rule("B")))});
    auto list = openList();
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"A", "B"}));

    table(*list).userTapRow({1, 0});
    table(*list).userPerformSwipeAction({1, 1}, false, "Delete");
    const Array stored = *settings.preferences().object("rewrites")->get<Array>();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1], garbage);
    EXPECT_EQ(stored[2], text);
    const auto readable = settingsRules();
    ASSERT_EQ(titles(readable), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(readable[0].isEnabled);

    // The project's store keeps its unreadable rules the same way, also through the project's file form.
    const Value unreadable = foundation::Object{{"title", "from a later version"}};
    document->project->setStoredRewrites(Array{foundation::encode(rule("P")), unreadable, foundation::encode(rule("Q"))},
                                         {rule("P"), rule("Q")});
    toggleStore(*list);
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"P", "Q"}));
    table(*list).userTapRow({1, 1});
    const Project reread = foundation::decode<Project>(foundation::encode(*document->project));
    EXPECT_EQ(titles(reread.rewrites()), (std::vector<std::string>{"P", "Q"}));
    EXPECT_TRUE(reread.rewrites()[1].isEnabled);
    EXPECT_EQ(*reread.storedRewrites(),
              Value(Array{foundation::encode(rule("P")), unreadable, foundation::encode(rule("Q", true))}));
}

// Rules are reordered by dragging; a drop on the switch row, or past the rows, is refused.
TEST_F(RewritesControllerTest, DraggedRulesMoveOnlyAmongTheRules) {
    settings.setRewrites({rule("A"), rule("B"), rule("C")});
    auto list = openList();
    ui::TableView& rows = table(*list);
    EXPECT_TRUE(rows.userBeginDrag({0, 0}).empty());
    const auto dragged = rows.userBeginDrag({1, 0});
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_TRUE(dragged[0].isLocalOnly);

    using Proposal = ui::DropProposal;
    EXPECT_EQ(rows.userDragOver(dragged, std::nullopt), (Proposal{Proposal::Operation::cancel, Proposal::Intent::unspecified}));
    EXPECT_EQ(rows.userDragOver(dragged, ui::IndexPath{0, 0}), (Proposal{Proposal::Operation::cancel, Proposal::Intent::automatic}));
    EXPECT_FALSE(rows.userDrop(dragged, ui::IndexPath{0, 0}));
    EXPECT_TRUE(notifications.take().empty());

    EXPECT_TRUE(rows.userDrop(dragged, ui::IndexPath{1, 2}));
    EXPECT_EQ(notifications.take(), (std::vector<std::string>{"updatedRewrites", "updatedProxyOptions"}));
    EXPECT_EQ(titles(settingsRules()), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(rowTitles(*list), (std::vector<std::string>{"B", "C", "A"}));
}

TEST_F(RewritesControllerTest, EscapeClosesTheListAndItsEditor) {
    settings.setRewrites({rule("A")});
    auto list = openList();
    ASSERT_TRUE(table(*list).userTapAccessoryButton({1, 0}));
    drain();
    ASSERT_NE(dynamic_cast<RewriteController*>(topScreen()), nullptr);
    ui::clearDeinitRecord();
    list.reset();
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape));
    drain();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    const auto& gone = ui::deinitRecord();
    EXPECT_NE(std::find(gone.begin(), gone.end(), "RewritesController"), gone.end());
    EXPECT_NE(std::find(gone.begin(), gone.end(), "RewriteController"), gone.end());
}

}  // namespace
}  // namespace tarn
