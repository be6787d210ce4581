#include "App/Rewrites/RewriteController.h"

#include <gtest/gtest.h>

#include "App/Rewrites/RequestEditController.h"
#include "App/Rewrites/RequestRespondController.h"
#include "App/Rewrites/ResponseEditController.h"
#include "App/Views/FlagsCell.h"
#include "App/Views/SharedCells.h"
#include "ScreenActions.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

using Request = Rewrite::Request;
using Response = Rewrite::Response;

class RewriteControllerTest : public test::ScreenActions<test::ScreenFixture> {
protected:
    std::shared_ptr<RewriteController> openEditor(Rewrite rule) {
        auto editor = std::make_shared<RewriteController>(std::move(rule));
        editor->updating = [this](const Rewrite& updated) { updates.push_back(updated); };
        return present(editor);
    }
    ui::TextField& field(RewriteController& editor, ui::IndexPath indexPath) {
        return *cellAt<TextFieldCell>(editor, indexPath).textField;
    }
    std::vector<Rewrite> updates;
};

TEST_F(RewriteControllerTest, TheResponseSectionFollowsWhetherTheRequestIsForwarded) {
    Rewrite rule = Rewrite::newRule("Mock");
    rule.requestAction = Request::Action::respond;
    rule.responseAction = Response::Action::edit;
    auto editor = openEditor(rule);
    ui::TableView& table = editor->tableView();
    EXPECT_EQ(table.numberOfSections(), 4);
    EXPECT_EQ(table.rowTexts(3), (std::vector<std::vector<std::string>>{{"Forward", "Send request to server"},
                                                                       {"Edit", "Edit request before sending"},
                                                                       {"Respond", "Return response without forwarding"},
                                                                       {"Drop", "Drop request without forwarding"}}));

    struct Step {
        int row;
        int sections;
        Request::Action action;
    };
    for (const Step& step : {Step{0, 5, Request::Action::forward}, Step{1, 5, Request::Action::edit},
                             Step{1, 5, Request::Action::edit}, Step{3, 4, Request::Action::drop}}) {
        updates.clear();
        ASSERT_TRUE(table.userTapRow({3, step.row}));
        EXPECT_EQ(table.numberOfSections(), step.sections) << step.row;
        ASSERT_EQ(updates.size(), 1u) << "every choice reaches the list once, the current one too";
        EXPECT_EQ(updates[0].requestAction, step.action);
        EXPECT_EQ(updates[0].responseAction, Response::Action::edit) << "kept while its section is hidden";
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(table.cellForRowAt({3, row})->imageView()->image->name(),
                      row == step.row ? "checkmark.circle.fill" : "circle");
    }
}

TEST_F(RewriteControllerTest, FieldsCommitWhenTheyEndEditing) {
    auto editor = openEditor(Rewrite::newRule("Old"));
    const auto title = [](const Rewrite& r) { return r.title; };
    const auto host = [](const Rewrite& r) { return r.match.host; };
    const auto uri = [](const Rewrite& r) { return r.match.uri.value_or("none"); };
    struct Case {
        std::string name;
        ui::IndexPath row;
        std::string typed;
        std::string shown;
        std::function<std::string(const Rewrite&)> read;
        std::optional<std::string> stored;  // none: nothing reaches the list
    };
    const Case cases[] = {
        {"empty title is ignored", {0, 1}, "", "", title, std::nullopt},
        {"title as typed", {0, 1}, " New Title", " New Title", title, " New Title"},
        {"empty host matches every host", {1, 2}, "", "*", host, "*"},
        {"host as typed", {1, 2}, " API.Example.com", " API.Example.com", host, " API.Example.com"},
        {"URI gains a slash", {1, 3}, "api/items", "/api/items", uri, "/api/items"},
        {"URI with a slash", {1, 3}, "/x?y=1", "/x?y=1", uri, "/x?y=1"},
        {"empty URI is none", {1, 3}, "", "", uri, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updates.clear();
        enter(field(*editor, c.row), c.typed);
        EXPECT_EQ(field(*editor, c.row).text(), c.shown);
        ASSERT_EQ(updates.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(c.read(updates.back()), *c.stored);
        }
    }
    EXPECT_EQ(editor->title(), " New Title");
    EXPECT_EQ(displayURL(editor->rewrite.match), "http(s):// API.Example.com");
}

TEST_F(RewriteControllerTest, MenusFlagsAndTheSwitchChangeTheRuleAtOnce) {
    auto editor = openEditor(Rewrite::newRule("R"));
    auto& protocol = cellAt<MenuCell>(*editor, {1, 0});
    EXPECT_EQ(protocol.button->currentTitle(), "Any");
    ASSERT_TRUE(ui::chooseMenuPath(*protocol.button->userTap(), {"HTTPS"}));
    EXPECT_EQ(updates.back().match.scheme, Rewrite::Scheme::https);
    EXPECT_EQ(protocol.button->currentTitle(), "HTTPS");
    ASSERT_TRUE(ui::chooseMenuPath(*cellAt<MenuCell>(*editor, {1, 1}).button->userTap(), {"DELETE"}));
    EXPECT_EQ(updates.back().match.method, Rewrite::Method::delete_);

    auto& flags = cellAt<FlagsCell>(*editor, {2, 0});
    flags.buttons[1]->userTap();
    EXPECT_EQ(updates.back().flag, Flag::red);
    flags.buttons[3]->userTap();
    EXPECT_EQ(updates.back().flag, Flag::blue);
    flags.buttons[3]->userTap();
    EXPECT_EQ(updates.back().flag, std::nullopt);

    dynamic_cast<ui::Switch&>(*cellAt(*editor, {0, 0}).accessoryView()).userToggle();
    EXPECT_TRUE(updates.back().isEnabled);
    EXPECT_EQ(updates.size(), 6u);
}

// An action editor's changes land in the rule, also when its action is not the current one.
TEST_F(RewriteControllerTest, ActionEditorsHandTheirChangesToTheRule) {
    auto editor = openEditor(Rewrite::newRule("R"));
    ASSERT_TRUE(editor->tableView().userTapAccessoryButton({3, 2}));
    drain();
    auto* respond = dynamic_cast<RequestRespondController*>(topScreen());
    ASSERT_NE(respond, nullptr);
    auto& status = *cellAt<TextFieldCell>(*respond, {0, 0}).textField;
    EXPECT_EQ(status.text(), "200");
    enter(status, "201");
    EXPECT_EQ(updates.back().requestResponse.status, 201);
    EXPECT_EQ(updates.back().requestAction, Request::Action::forward);

    navigation()->popViewController(false);
    ASSERT_TRUE(editor->tableView().userTapAccessoryButton({3, 1}));
    drain();
    auto* requestEdit = dynamic_cast<RequestEditController*>(topScreen());
    ASSERT_NE(requestEdit, nullptr);
    requestEdit->tableView().userTapRow({0, 1});
    EXPECT_EQ(updates.back().requestEdit.uriOption, Rewrite::URIOption::custom);

    navigation()->popViewController(false);
    ASSERT_TRUE(editor->tableView().userTapAccessoryButton({4, 1}));
    drain();
    auto* responseEdit = dynamic_cast<ResponseEditController*>(topScreen());
    ASSERT_NE(responseEdit, nullptr);
    responseEdit->tableView().userTapRow({2, 2});
    const Rewrite& last = updates.back();
    EXPECT_EQ(last.responseEdit.bodyOption, Rewrite::BodyOption::replace);
    EXPECT_EQ(last.requestEdit.uriOption, Rewrite::URIOption::custom);
    EXPECT_EQ(last.requestResponse.status, 201);
}

}  // namespace
}  // namespace tarn
