#include "Platform/SafariServices/SafariViewController.h"

#include <gtest/gtest.h>

#include "Platform/UI/Interaction.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/WindowFixture.h"

namespace safari {
namespace {

class Presenter : public ui::ViewController, public SafariViewControllerDelegate {
public:
    void safariViewControllerDidFinish(SafariViewController&) override {
        finishedWhilePresenting.push_back(presentedViewController() != nullptr);
    }
    std::vector<bool> finishedWhilePresenting;
};

using SafariViewControllerTest = WindowFixture;

TEST_F(SafariViewControllerTest, ShowsItsAddressAndTellsItsDelegateOnceDoneHasDismissedIt) {
    auto presenter = show(std::make_shared<Presenter>());
    auto browser = std::make_shared<SafariViewController>(*foundation::URL::parse("http://wirepath.internal/ca.der"));
    browser->delegate = presenter.get();
    presenter->present(browser, true);
    drain();
    EXPECT_EQ(window->visibleViewController(), browser.get());
    EXPECT_EQ(ui::visibleTexts(browser->view()), (std::vector<std::string>{"Done", "http://wirepath.internal/ca.der"}));

    const std::string json = ui::serializeToJSON(*window);
    EXPECT_NE(json.find("\"kind\":\"SafariViewController\""), std::string::npos);
    EXPECT_NE(json.find("\"url\":\"http://wirepath.internal/ca.der\""), std::string::npos);
    EXPECT_EQ(json, ui::serializeToJSON(*window));

    browser->userTapDone();
    EXPECT_TRUE(presenter->finishedWhilePresenting.empty());
    drain();
    EXPECT_EQ(presenter->finishedWhilePresenting, std::vector{false});
    EXPECT_EQ(window->visibleViewController(), presenter.get());
}

TEST_F(SafariViewControllerTest, OpensOnlyWebAddresses) {
    EXPECT_NO_THROW(SafariViewController(*foundation::URL::parse("HTTPS://example.com/")));
    for (std::string_view text : {"file:///etc/passwd", "mailto:a@b.c", "/relative", "javascript:alert(1)"}) {
        SCOPED_TRACE(std::string(text));
        EXPECT_THROW(SafariViewController(*foundation::URL::parse(text)), std::invalid_argument);
    }
}

}  // namespace
}  // namespace safari
