#include "App/History/TransactionStackController.h"

#include <gtest/gtest.h>

#include "App/Viewer/EditorView.h"
#include "App/Viewer/ViewerTesting.h"

namespace tarn {
namespace {

class TransactionStackControllerTest : public test::ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        pane = std::make_shared<TransactionStackController>(document, settings);
        window->setRootViewController(pane);
        pane->loadViewIfNeeded();
        viewers.push_back(pane->requestController);
        viewers.push_back(pane->responseController);
    }
    HTTP::Transaction exchange(std::optional<HTTP::Response> answer) {
        HTTP::Transaction t;
        t.request = request("/items?page=2", {{"Host", "h.test"}});
        t.response = std::move(answer);
        return t;
    }
    std::string title(MessageModeController& viewer) { return viewer.optionsView->label->text().value_or(""); }
    std::shared_ptr<TransactionStackController> pane;
};

TEST_F(TransactionStackControllerTest, TheRequestShowsBesideItsResponseTitledWithSizeAndDuration) {
    auto answer = response(HTTP::Body::inlineData(data("{}"), Family::json), Family::json);
    pane->setTransaction(exchange(std::nullopt));
    settle();
    EXPECT_NE(shownText(*pane->requestController).find("GET /items?page=2 HTTP/1.1"), std::string::npos);
    EXPECT_EQ(shownText(*pane->responseController), "") << "no response yet: cleared";
    EXPECT_TRUE(pane->responseController->optionsView->listButton->isHidden);

    auto completed = exchange(answer);
    completed.metrics.responseInterval = 0.0456;
    pane->setTransaction(completed);
    settle();
    EXPECT_NE(shownText(*pane->responseController).find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_EQ(title(*pane->responseController), "2 bytes \u2022 45 ms");
    EXPECT_EQ(title(*pane->requestController), "");

    // A response without a body and without a duration has no title; with a duration, the duration alone.
    auto bare = exchange(response(HTTP::Body::none(), std::nullopt));
    pane->setTransaction(bare);
    EXPECT_EQ(title(*pane->responseController), "");
    bare.metrics.responseInterval = 0.25;
    pane->setTransaction(bare);
    EXPECT_EQ(title(*pane->responseController), "250 ms");

    pane->setTransaction(std::nullopt);
    settle();
    EXPECT_EQ(shownText(*pane->requestController), "");
    EXPECT_EQ(title(*pane->responseController), "");
}

TEST_F(TransactionStackControllerTest, ChangingOneViewersModeShowsOnlyThatHalfAgain) {
    pane->setTransaction(exchange(response(HTTP::Body::inlineData(data("{\"a\":1}"), Family::json), Family::json)));
    settle();
    pane->requestController->optionsView->listButton->userTap();
    settle();
    EXPECT_EQ(pane->requestController->state.kind, MessageModeController::State::Kind::list);
    EXPECT_EQ(pane->responseController->state.kind, MessageModeController::State::Kind::text);
    pane->setTransaction(exchange(std::nullopt));
    EXPECT_EQ(pane->requestController->state.kind, MessageModeController::State::Kind::list) << "each keeps its mode";
}

// The appearance menu writes the negation of each setting (a missing key reads as its default) and announces
// it; it hangs on the request's bar only, and shows the settings as they are when it opens.
TEST_F(TransactionStackControllerTest, TheAppearanceMenuTogglesTheTextViewSettings) {
    int announced = 0;
    ui::Node* observer = pane.get();
    ui::NotificationCenter::defaultCenter().addObserver(observer, std::string(updatedAppearance), [&](const ui::Notification&) { ++announced; });
    auto& actions = *pane->requestController->optionsView->actionsButton;
    ASSERT_FALSE(actions.isHidden);
    EXPECT_TRUE(pane->responseController->optionsView->actionsButton->isHidden);
    auto menu = actions.userTap();
    ASSERT_TRUE(menu);
    const auto entries = ui::menuEntries(*menu);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title, "Wrap Lines");
    EXPECT_EQ(entries[0].state, ui::MenuElementState::on);
    EXPECT_EQ(entries[2].title, "Show Invisibles");
    EXPECT_EQ(entries[2].state, ui::MenuElementState::off);
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Wrap Lines"}));
    EXPECT_FALSE(settings.appearanceWrapLines());
    EXPECT_EQ(ui::menuEntries(*menu)[0].state, ui::MenuElementState::off);
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Wrap Lines"}));
    EXPECT_TRUE(settings.appearanceWrapLines());
    settings.setAppearanceShowInvisibleCharacters(true);  // changed elsewhere
    EXPECT_EQ(ui::menuEntries(*menu)[2].state, ui::MenuElementState::on);
    EXPECT_EQ(announced, 2);
    ui::NotificationCenter::defaultCenter().removeObserver(observer);
}

TEST_F(TransactionStackControllerTest, TheMessageEditorSettingShowsTheExchangeAgain) {
    pane->setTransaction(exchange(response(bodyFile("\xff marker", Family::media), Family::media, {})));
    settle();
    EXPECT_NE(shownText(*pane->responseController).find("<binary data>"), std::string::npos);
    settings.setMessageShowBinary(true);
    ui::NotificationCenter::defaultCenter().post(std::string(updatedMessageEditor));
    settle();
    EXPECT_NE(shownText(*pane->responseController).find("marker"), std::string::npos) << "shown again with its bytes";
}

}  // namespace
}  // namespace tarn
