#include "Platform/WebKit/WebView.h"

#include <gtest/gtest.h>

#include "Platform/UI/Serialization.h"

namespace webkit {
namespace {

// Allows only what its policy function lets through, or keeps the decision for the test to give later.
class Delegate : public ui::View, public NavigationDelegate {
public:
    std::string kind() const override { return "TestDelegate"; }
    void decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                         std::function<void(NavigationActionPolicy)> handler) override {
        if (defers) pending = std::move(handler);
        else handler(allows(action) ? NavigationActionPolicy::allow : NavigationActionPolicy::cancel);
    }
    std::function<bool(const NavigationAction&)> allows = [](const NavigationAction&) { return true; };
    bool defers = false;
    std::function<void(NavigationActionPolicy)> pending;
};

std::vector<NavigationType> typesOf(const WebView& view) {
    std::vector<NavigationType> types;
    for (const auto& record : view.navigations()) types.push_back(record.action.navigationType);
    return types;
}

TEST(WebViewTest, APolicyThatAllowsOnlyItsOwnLoadKeepsThePage) {
    auto view = std::make_shared<WebView>();
    auto delegate = std::make_shared<Delegate>();
    delegate->allows = [](const NavigationAction& action) { return action.navigationType == NavigationType::other; };
    view->navigationDelegate = delegate.get();

    view->loadHTMLString("<a href=\"https://example.com/\">link</a><form action=\"/send\"></form>", std::nullopt);
    const Page shown{"about:blank", "<a href=\"https://example.com/\">link</a><form action=\"/send\"></form>", std::nullopt,
                     NavigationType::other};
    ASSERT_EQ(view->page(), shown);

    view->userActivateLink("https://example.com/");
    view->userSubmitForm("about:blank/send");
    view->userReload();
    EXPECT_EQ(view->page(), shown);
    EXPECT_FALSE(view->canGoBack());
    EXPECT_EQ(typesOf(*view), (std::vector{NavigationType::other, NavigationType::linkActivated,
                                           NavigationType::formSubmitted, NavigationType::reload}));
    EXPECT_EQ(view->navigations()[0].action.url, "about:blank");  // the load's own address reaches the delegate
    EXPECT_EQ(view->navigations()[1].policy, NavigationActionPolicy::cancel);
    EXPECT_EQ(view->navigations()[1].action.url, "https://example.com/");
}

TEST(WebViewTest, AllowedNavigationsShowTheirTargetAndGoBack) {
    auto view = std::make_shared<WebView>();  // no delegate: everything is allowed
    view->loadHTMLString("<p>start</p>", "https://base.test/");
    view->userActivateLink("https://base.test/next");
    EXPECT_EQ(view->page()->url, "https://base.test/next");
    EXPECT_FALSE(view->page()->html);

    view->userSubmitForm("https://base.test/form");
    view->userReload();  // the result of a form: reloading sends it again
    EXPECT_EQ(view->navigations().back().action.navigationType, NavigationType::formResubmitted);

    view->userGoBack();
    EXPECT_EQ(view->navigations().back().action.url, "https://base.test/next");
    view->userGoBack();
    EXPECT_EQ(view->page()->html, "<p>start</p>");
    EXPECT_EQ(view->page()->baseURL, "https://base.test/");
    EXPECT_FALSE(view->canGoBack());
    const auto count = view->navigations().size();
    view->userGoBack();
    EXPECT_EQ(view->navigations().size(), count);
}

TEST(WebViewTest, ADecisionMayComeLaterAndCountsOnce) {
    auto view = std::make_shared<WebView>();
    auto delegate = std::make_shared<Delegate>();
    delegate->defers = true;
    view->navigationDelegate = delegate.get();
    view->load("https://example.com/");
    EXPECT_FALSE(view->page());
    EXPECT_TRUE(view->navigations().empty());

    auto decide = delegate->pending;
    decide(NavigationActionPolicy::allow);
    decide(NavigationActionPolicy::cancel);
    EXPECT_EQ(view->page()->url, "https://example.com/");
    ASSERT_EQ(view->navigations().size(), 1u);

    // A view that is gone by the time of the decision is left alone.
    delegate->pending = {};
    view->load("https://example.com/later");
    decide = delegate->pending;
    view.reset();
    decide(NavigationActionPolicy::allow);
}

TEST(WebViewTest, SerialisesWhatItShowsWithAStableIdentity) {
    auto container = std::make_shared<ui::View>();
    WebViewConfiguration configuration;
    configuration.preferences.isTextInteractionEnabled = false;
    auto view = std::make_shared<WebView>(ui::CGRect{}, configuration);
    configuration.preferences.isTextInteractionEnabled = true;  // the view keeps its own copy
    container->addSubview(view);
    view->loadHTMLString("<b>hi</b>", std::nullopt);

    const auto first = ui::serialize(*container);
    EXPECT_EQ(first, ui::serialize(*container));
    const auto& child = first.get<foundation::Object>()->find("children")->get<foundation::Array>()->at(0);
    const auto& object = *child.get<foundation::Object>();
    EXPECT_EQ(*object.find("kind"), foundation::Value("WebView"));
    EXPECT_EQ(*object.find("id"), foundation::Value(static_cast<std::int64_t>(view->identity())));
    const auto& properties = *object.find("properties")->get<foundation::Object>();
    EXPECT_EQ(*properties.find("html"), foundation::Value("<b>hi</b>"));
    EXPECT_EQ(*properties.find("url"), foundation::Value("about:blank"));
    EXPECT_EQ(*properties.find("textInteraction"), foundation::Value(false));
}

}  // namespace
}  // namespace webkit
