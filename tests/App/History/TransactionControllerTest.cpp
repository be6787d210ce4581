// The detail screen of one exchange on its own: the halves, the more menu's share entries, Copy URL and the
// appearance switches.
#include "App/History/TransactionController.h"

#include <gtest/gtest.h>

#include "App/Viewer/EditorView.h"
#include "CompactHistoryFixture.h"

namespace tarn {
namespace {

using test::bytes;
using Selection = TransactionController::Selection;

class TransactionControllerTest : public test::CompactHistoryFixture {
protected:
    std::shared_ptr<TransactionController> showDetail(std::optional<HTTP::Transaction> transaction, Selection selection) {
        auto detail = std::make_shared<TransactionController>(document, Message::Mode::text, settings);
        detail->transaction = std::move(transaction);
        detail->selection = selection;
        detail->sharing = [this](const std::string& uri, std::optional<Family> family, const HTTP::Body& body) {
            shared.push_back(uri + " " + (family ? std::string(rawValue(*family)) : "-") + " " +
                             std::to_string(body.size().value_or(-1)));
        };
        detail->updateMessage();
        screen->present(std::make_shared<ui::NavigationController>(detail), false);
        settle();
        return detail;
    }
    static std::shared_ptr<ui::Menu> moreMenu(TransactionController& detail) {
        return detail.navigationItem().rightBarButtonItems->at(1)->userTap();
    }
    static HTTP::Transaction exchange(HTTP::Body requestBody, std::optional<HTTP::Response> response) {
        HTTP::Transaction transaction;
        transaction.request = test::getRequest("/items?id=2", std::move(requestBody));
        transaction.response = std::move(response);
        transaction.target = test::target("example.test");
        return transaction;
    }

    std::vector<std::string> shared;
};

TEST_F(TransactionControllerTest, AHalfThatIsNotThereShowsAnEmptyViewer) {
    auto detail = showDetail(exchange(HTTP::Body::none(), std::nullopt), Selection::response);
    EXPECT_EQ(shownText(*detail), "");
    EXPECT_TRUE(detail->optionsView->listButton->isHidden);
    EXPECT_EQ(detail->responseButton->configuration->style, ui::ButtonConfiguration::Style::borderedProminent);
    EXPECT_EQ(detail->requestButton->configuration->style, ui::ButtonConfiguration::Style::plain);
    EXPECT_FALSE(detail->optionsView->backButton->isHidden);
    EXPECT_TRUE(detail->optionsView->sendButton->isHidden);

    std::vector<Selection> chosen;
    detail->changingSelection = [&](Selection selection) { chosen.push_back(selection); };
    auto pressed = [](const ui::Button& button) {
        EXPECT_TRUE(ui::contains(button.accessibilityTraits, ui::AccessibilityTraits::toggleButton));
        return ui::contains(button.accessibilityTraits, ui::AccessibilityTraits::selected);
    };
    EXPECT_TRUE(pressed(*detail->responseButton) && !pressed(*detail->requestButton));
    EXPECT_EQ(detail->messageViewController->editorView->textView->accessibilityLabel, "Response");
    detail->requestButton->userTap();
    settle();
    EXPECT_EQ(shownText(*detail).substr(0, 24), "GET /items?id=2 HTTP/1.1");
    EXPECT_TRUE(pressed(*detail->requestButton) && !pressed(*detail->responseButton));
    EXPECT_EQ(detail->messageViewController->editorView->textView->accessibilityLabel, "Request");
    detail->requestButton->userTap();
    EXPECT_EQ(chosen, (std::vector<Selection>{Selection::request, Selection::request})) << "also for the half shown";

    detail->transaction.reset();
    detail->updateMessage();
    settle();
    EXPECT_EQ(shownText(*detail), "");
    ui::Pasteboard::general().string = "before";
    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Copy URL"}));
    EXPECT_EQ(ui::Pasteboard::general().string, "before") << "nothing to copy";
    EXPECT_TRUE(ui::menuTitles(*std::dynamic_pointer_cast<ui::Menu>(moreMenu(*detail)->children.at(1))).empty());
}

TEST_F(TransactionControllerTest, ShareOffersTheBodiesOfTheTransactionShown) {
    auto response = test::okResponse(HTTP::Body::inlineData(bytes("{}"), Family::json));
    response.family = Family::json;
    auto detail = showDetail(exchange(HTTP::Body::none(), response), Selection::request);
    auto share = [&] { return ui::menuTitles(*std::dynamic_pointer_cast<ui::Menu>(moreMenu(*detail)->children.at(1))); };
    EXPECT_EQ(share(), (std::vector<std::string>{"Response Body"}));
    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Share", "Response Body"}));
    EXPECT_EQ(shared, (std::vector<std::string>{"/items?id=2 json 2"}));

    detail->transaction = exchange(HTTP::Body::inlineData({}, Family::form), std::nullopt);
    EXPECT_EQ(share(), (std::vector<std::string>{"Request Body"})) << "an empty inline body counts";

    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Copy URL"}));
    EXPECT_EQ(ui::Pasteboard::general().string, "http://example.test/items?id=2");
    detail->transaction->request.uri = "http://[bad";
    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Copy URL"}));
    EXPECT_EQ(ui::Pasteboard::general().string, std::nullopt);
}

// Each switch writes the opposite of what it reads (a missing key reads as its default) and announces it.
TEST_F(TransactionControllerTest, AppearanceSwitchesWriteTheOppositeAndAnnounceIt) {
    auto detail = showDetail(std::nullopt, Selection::request);
    int announced = 0;
    struct Observer : ui::Node {
        std::string kind() const override { return "Observer"; }
    } observer;
    ui::NotificationCenter::defaultCenter().addObserver(&observer, std::string(updatedAppearance),
                                                        [&](const ui::Notification&) { ++announced; });
    auto state = [&](const std::string& title) {
        for (const auto& entry : ui::menuEntries(*moreMenu(*detail)))
            if (entry.title == title) return entry.state;
        return ui::MenuElementState::mixed;
    };
    EXPECT_EQ(state("Wrap Lines"), ui::MenuElementState::on);
    EXPECT_EQ(state("Show Invisibles"), ui::MenuElementState::off);
    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Show Invisibles"}));
    EXPECT_TRUE(settings.appearanceShowInvisibleCharacters());
    ASSERT_TRUE(ui::chooseMenuPath(*moreMenu(*detail), {"Wrap Lines"}));
    EXPECT_FALSE(settings.appearanceWrapLines());
    EXPECT_EQ(state("Wrap Lines"), ui::MenuElementState::off);
    EXPECT_EQ(announced, 2);
    ui::NotificationCenter::defaultCenter().removeObserver(&observer);
}

}  // namespace
}  // namespace tarn
