#include <gtest/gtest.h>

#include "App/Rewrites/RequestEditController.h"
#include "App/Rewrites/RequestRespondController.h"
#include "App/Rewrites/ResponseEditController.h"
#include "App/Views/SharedCells.h"
#include "ScreenActions.h"
#include "support/ScreenFixture.h"

namespace tarn {
namespace {

using Rows = std::vector<std::vector<std::string>>;

class ActionEditorsTest : public test::ScreenActions<test::ScreenFixture> {
protected:
    template <class Screen, class Value> std::shared_ptr<Screen> open(Value value, std::vector<Value>& updates) {
        auto screen = std::make_shared<Screen>(std::move(value));
        screen->updating = [&updates](const Value& updated) { updates.push_back(updated); };
        return present(screen);
    }
    std::vector<Rewrite::Request::Edit> requestEdits;
    std::vector<Rewrite::Response::Edit> responseEdits;
    std::vector<Rewrite::Request::Response> responses;
};

TEST_F(ActionEditorsTest, ChoosingAnOptionKeepsTheDataOfTheOthers) {
    Rewrite::Request::Edit edit;
    edit.uri = "/kept";
    edit.uriReplaces = {{"v1", "v2"}};
    auto screen = open<RequestEditController>(edit, requestEdits);
    ui::TableView& table = screen->tableView();
    EXPECT_TRUE(table.isEditing());
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Original"}, {"Custom"}, {"Match and Replace"}}));
    EXPECT_EQ(table.numberOfRowsInSection(1), 0);
    EXPECT_EQ(table.footerTitle(1), std::nullopt);

    ASSERT_TRUE(table.userTapRow({0, 1}));
    EXPECT_EQ(requestEdits.back().uriOption, Rewrite::URIOption::custom);
    EXPECT_EQ(cellAt<TextFieldCell>(*screen, {1, 0}).textField->text(), "/kept");
    EXPECT_EQ(table.footerTitle(1), "Insert custom URI.");
    EXPECT_EQ(cellAt<SelectionCell>(*screen, {0, 1}).imageView()->image->name(), "checkmark.circle.fill");
    EXPECT_EQ(cellAt<SelectionCell>(*screen, {0, 0}).imageView()->image->name(), "circle");

    table.userTapRow({0, 2});
    EXPECT_EQ(table.rowTexts(1), (Rows{{"v1", "v2"}, {"Add Rule"}}));
    EXPECT_EQ(table.footerTitle(1), "Add rules to replace specific strings. Use /text/ to match using a regular expression.");
    table.userTapRow({0, 1});
    EXPECT_EQ(cellAt<TextFieldCell>(*screen, {1, 0}).textField->text(), "/kept");
    EXPECT_EQ(requestEdits.back().uriReplaces.size(), 1u);

    enter(*cellAt<TextFieldCell>(*screen, {1, 0}).textField, "items?all");
    EXPECT_EQ(requestEdits.back().uri, "/items?all");
    EXPECT_EQ(cellAt<TextFieldCell>(*screen, {1, 0}).textField->text(), "/items?all");
}

TEST_F(ActionEditorsTest, ListRowsAreAddedEditedAndMovedWithinTheirList) {
    auto screen = open<RequestEditController>(Rewrite::Request::Edit{}, requestEdits);
    ui::TableView& table = screen->tableView();
    EXPECT_EQ(table.rowTexts(2), (Rows{{"Add Header"}}));
    EXPECT_EQ(screen->editingStyleForRowAt(table, {2, 0}), ui::TableViewCellEditingStyle::insert);

    table.userTapRow({2, 0});
    drain();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->title(), "Add Header");
    EXPECT_EQ(alert()->textFields()[0]->placeholder, "Name");
    EXPECT_EQ(alert()->textFields()[1]->placeholder, "Value");
    answer({"X-One", "1"});
    table.userTapRow({2, 1});
    answer({"", ""});
    ASSERT_EQ(requestEdits.back().headers.size(), 2u);
    EXPECT_EQ(requestEdits.back().headers[1].name, "") << "empty names are taken as typed";

    table.userTapRow({2, 1});
    drain();
    EXPECT_EQ(alert()->title(), "Edit Header");
    answer({"X-Two", "2"});
    EXPECT_EQ(table.rowTexts(2), (Rows{{"X-One", "1"}, {"X-Two", "2"}, {"Add Header"}}));

    // A header dropped on the Add row lands above it; one dropped in another section goes back.
    EXPECT_TRUE(table.userMoveRow({2, 0}, {2, 2}));
    EXPECT_EQ(table.rowTexts(2), (Rows{{"X-Two", "2"}, {"X-One", "1"}, {"Add Header"}}));
    EXPECT_EQ(requestEdits.back().headers.front().name, "X-Two");
    const std::size_t updatesBefore = requestEdits.size();
    table.userMoveRow({2, 0}, {4, 0});
    table.userMoveRow({2, 1}, {0, 1});
    EXPECT_EQ(table.rowTexts(2), (Rows{{"X-Two", "2"}, {"X-One", "1"}, {"Add Header"}}));
    EXPECT_EQ(table.rowTexts(0), (Rows{{"Original"}, {"Custom"}, {"Match and Replace"}}));
    EXPECT_EQ(requestEdits.size(), updatesBefore);
    EXPECT_FALSE(table.userMoveRow({2, 2}, {2, 0})) << "the Add row stays last";

    EXPECT_TRUE(table.userTapEditingControl({2, 0}));
    EXPECT_TRUE(table.userTapDeleteConfirmation({2, 0}));
    EXPECT_EQ(table.rowTexts(2), (Rows{{"X-One", "1"}, {"Add Header"}}));
    EXPECT_EQ(requestEdits.back().headers.size(), 1u);
    EXPECT_TRUE(table.userTapEditingControl({2, 1}));
    drain();
    EXPECT_EQ(alert()->title(), "Add Header");
    answer({}, "Cancel");

    table.userTapRow({3, 2});
    table.userTapRow({4, 0});
    drain();
    EXPECT_EQ(alert()->title(), "Add Rule");
    answer({"/a+/", "b"});
    EXPECT_EQ(requestEdits.back().bodyReplaces.size(), 1u);
    EXPECT_EQ(requestEdits.back().bodyReplaces[0].match, "/a+/");
    EXPECT_EQ(table.footerTitle(4), "Add rules to replace specific strings. Use /text/ to match using a regular expression. "
                                    "Body data is only processed when it can be decoded to UTF-8 string.");
}

// Header fields feed the head of a request or response: a line break typed or pasted into them never reaches the
// rule, so no rule can smuggle a header line of its own.
TEST_F(ActionEditorsTest, HeaderFieldsHoldOneLine) {
    auto screen = open<RequestRespondController>(Rewrite::Request::Response{}, responses);
    screen->tableView().userTapRow({1, 0});
    drain();
    ui::AlertController* prompt = alert();
    ASSERT_NE(prompt, nullptr);
    ui::userType(*prompt->textFields()[0], "X-A\r\nInjected: 1");
    ui::Pasteboard::general().string = "value\nSet-Cookie: stolen=1";
    ui::userType(*prompt->textFields()[1], "");
    prompt->textFields()[1]->paste();
    ASSERT_TRUE(prompt->userTapAction("OK"));
    drain();
    ASSERT_EQ(responses.back().headers.size(), 1u);
    EXPECT_EQ(responses.back().headers[0].name, "X-AInjected: 1");
    EXPECT_EQ(responses.back().headers[0].value, "valueSet-Cookie: stolen=1");
}

// Only statuses a status line can carry are kept; anything else is no status (an edit) or 200 (a local response).
TEST_F(ActionEditorsTest, StatusesOutsideOneHundredToFiveHundredNinetyNineAreRefused) {
    auto edit = open<ResponseEditController>(Rewrite::Response::Edit{}, responseEdits);
    ui::TextField& editField = *cellAt<TextFieldCell>(*edit, {0, 0}).textField;
    EXPECT_EQ(editField.placeholder, "200");
    EXPECT_EQ(edit->tableView().footerTitle(0), "Leave empty to keep original value.");
    struct Case {
        std::string typed;
        std::optional<std::int64_t> stored;
        std::string shown;
    };
    const Case cases[] = {
        {"404", 404, "404"},     {"+404", 404, "+404"}, {"100", 100, "100"},   {"599", 599, "599"},
        {"", std::nullopt, ""},  {"abc", std::nullopt, ""}, {" 404", std::nullopt, ""}, {"0", std::nullopt, ""},
        {"-1", std::nullopt, ""}, {"99", std::nullopt, ""}, {"600", std::nullopt, ""}, {"1000", std::nullopt, ""},
        {"99999999999999999999", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        responseEdits.clear();
        enter(editField, c.typed);
        ASSERT_EQ(responseEdits.size(), 1u);
        EXPECT_EQ(responseEdits[0].status, c.stored);
        EXPECT_EQ(editField.text(), c.shown);
    }

    root->dismiss(false);
    auto respond = open<RequestRespondController>(Rewrite::Request::Response{}, responses);
    ui::TextField& respondField = *cellAt<TextFieldCell>(*respond, {0, 0}).textField;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        responses.clear();
        enter(respondField, c.typed);
        ASSERT_EQ(responses.size(), 1u);
        EXPECT_EQ(responses[0].status, c.stored.value_or(200));
        EXPECT_EQ(respondField.text(), c.stored ? c.shown : "200");
    }
}

TEST_F(ActionEditorsTest, StoredStatusesOutsideTheRangeShowAsTheirFallback) {
    Rewrite::Response::Edit edit;
    edit.status = 1000;
    auto editScreen = open<ResponseEditController>(edit, responseEdits);
    EXPECT_EQ(cellAt<TextFieldCell>(*editScreen, {0, 0}).textField->text(), "");
    editScreen->tableView().userTapRow({2, 1});
    EXPECT_EQ(responseEdits.back().status, std::nullopt);

    root->dismiss(false);
    Rewrite::Request::Response response;
    response.status = -5;
    auto respond = open<RequestRespondController>(response, responses);
    EXPECT_EQ(cellAt<TextFieldCell>(*respond, {0, 0}).textField->text(), "200");
}

// A body that is not UTF-8 shows with replacement characters; storing that text on focus alone would replace its
// bytes.
TEST_F(ActionEditorsTest, FocusingABinaryBodyChangesNothing) {
    Rewrite::Request::Response response;
    response.bodyData = {0xff, 0xfe, 'o', 'k', 0xc3};
    auto screen = open<RequestRespondController>(response, responses);
    ui::TextView& body = *cellAt<TextViewCell>(*screen, {2, 0}).textView;
    EXPECT_EQ(body.text, "\xEF\xBF\xBD\xEF\xBF\xBDok\xEF\xBF\xBD");

    ui::userType(body, "");
    tapOutside(*screen);
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(screen->response.bodyData, response.bodyData);

    ui::userType(body, "!");
    tapOutside(*screen);
    ASSERT_EQ(responses.size(), 1u);
    const std::string typed = "\xEF\xBF\xBD\xEF\xBF\xBDok\xEF\xBF\xBD!";
    EXPECT_EQ(responses[0].bodyData, foundation::Data(typed.begin(), typed.end()));
}

}  // namespace
}  // namespace tarn
