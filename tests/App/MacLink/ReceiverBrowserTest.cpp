#include "App/MacLink/ReceiverBrowser.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// A browser the test drives by hand.
struct FakeBrowser final : network::Browser {
    explicit FakeBrowser(int& cancels) : cancels_(cancels) {}
    void start() override { started = true; }
    void cancel() override { ++cancels_; }
    bool started = false;
    int& cancels_;
};

struct Fixture {
    std::vector<FakeBrowser*> made;
    std::vector<std::string> types;
    int cancels = 0;
    network::BrowserFactory factory() {
        return [this](const std::string& type) {
            types.push_back(type);
            auto browser = std::make_unique<FakeBrowser>(cancels);
            made.push_back(browser.get());
            return browser;
        };
    }
};

network::BrowseResult result(std::string name) {
    return {network::ServiceEndpoint{std::move(name), "_tarnwick._tcp", "local.", std::nullopt}};
}

TEST(ReceiverBrowserTest, StartTwiceMakesOneBrowseForTheServiceType) {
    Fixture f;
    ReceiverBrowser browser(f.factory());
    browser.start();
    browser.start();
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(f.types[0], "_tarnwick._tcp");
    EXPECT_TRUE(f.made[0]->started);
}

TEST(ReceiverBrowserTest, HandsOnEveryResultSetIncludingTheEmptyOne) {
    Fixture f;
    ReceiverBrowser browser(f.factory());
    std::vector<network::BrowseResults> updates;
    browser.onUpdate = [&](const network::BrowseResults& r) { updates.push_back(r); };
    browser.start();
    f.made[0]->browseResultsChangedHandler({result("Studio"), result("Desk")});
    f.made[0]->browseResultsChangedHandler({});
    f.made[0]->stateUpdateHandler({network::BrowserState::Kind::waiting, "No network"});
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].size(), 2u);
    EXPECT_TRUE(updates[1].empty());
    EXPECT_TRUE(browser.isBrowsing());
}

TEST(ReceiverBrowserTest, FailureReportsOnceWhileBrowsingThenGoesIdle) {
    Fixture f;
    ReceiverBrowser browser(f.factory());
    std::vector<std::string> errors;
    bool browsingDuringError = false;
    browser.onError = [&](const std::string& e) {
        errors.push_back(e);
        browsingDuringError = browser.isBrowsing();
        browser.start();  // no effect: still browsing
    };
    browser.start();
    f.made[0]->stateUpdateHandler({network::BrowserState::Kind::failed, "Denied"});
    EXPECT_EQ(errors, std::vector<std::string>{"Denied"});
    EXPECT_TRUE(browsingDuringError);
    EXPECT_FALSE(browser.isBrowsing());
    EXPECT_EQ(f.made.size(), 1u);
    EXPECT_EQ(f.cancels, 1);
    browser.start();
    EXPECT_EQ(f.made.size(), 2u);
}

TEST(ReceiverBrowserTest, BrowseStopsWhenTheBrowserGoesAway) {
    Fixture f;
    {
        ReceiverBrowser browser(f.factory());
        browser.start();
    }
    EXPECT_EQ(f.cancels, 1);
}

}  // namespace
}  // namespace tarn
