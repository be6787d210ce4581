#include "Platform/UserNotifications/UserNotifications.h"

#include <gtest/gtest.h>

namespace un {
namespace {

class AuthorizationTest : public ::testing::Test {
protected:
    void SetUp() override { center.resetAuthorization(); }
    void TearDown() override { center.resetAuthorization(); }

    // Asks with alert and sound and records the answers.
    void ask() {
        center.requestAuthorization({AuthorizationOption::alert, AuthorizationOption::sound},
                                    [this](bool granted, std::optional<std::string> error) {
                                        answers.push_back(granted);
                                        EXPECT_EQ(error, std::nullopt);
                                    });
    }

    UserNotificationCenter& center = UserNotificationCenter::current();
    std::vector<bool> answers;
};

TEST_F(AuthorizationTest, ThePromptIsShownOnceAndItsAnswerKept) {
    struct Case {
        std::string_view name;
        bool allow;
        AuthorizationStatus status;
    };
    for (const Case& c : {Case{"allowed", true, AuthorizationStatus::authorized},
                          Case{"refused", false, AuthorizationStatus::denied}}) {
        SCOPED_TRACE(c.name);
        center.resetAuthorization();
        answers.clear();
        EXPECT_EQ(center.authorizationStatus(), AuthorizationStatus::notDetermined);

        ask();
        ask();  // asked again while the prompt is up: one prompt, both answered
        EXPECT_EQ(center.promptCount(), 1);
        EXPECT_EQ(center.shownPrompt(), (std::set{AuthorizationOption::alert, AuthorizationOption::sound}));
        EXPECT_TRUE(answers.empty());

        EXPECT_TRUE(center.userAnswerPrompt(c.allow));
        EXPECT_EQ(answers, (std::vector{c.allow, c.allow}));
        EXPECT_EQ(center.authorizationStatus(), c.status);
        EXPECT_FALSE(center.shownPrompt());

        ask();  // later requests answer at once, without a prompt
        EXPECT_EQ(answers, (std::vector{c.allow, c.allow, c.allow}));
        EXPECT_EQ(center.promptCount(), 1);
        EXPECT_FALSE(center.userAnswerPrompt(true));
    }
}

// What the system's settings show, and the person changing it there: a waiting prompt is answered so, and a
// later change holds whatever the app was told before.
TEST_F(AuthorizationTest, TheSettingsShowThePermissionAndThePersonChangesItThere) {
    const std::set alertAndSound{AuthorizationOption::alert, AuthorizationOption::sound};
    NotificationSettings shown = center.notificationSettings();
    EXPECT_EQ(shown.authorizationStatus, AuthorizationStatus::notDetermined);
    EXPECT_TRUE(shown.allowedOptions.empty());
    EXPECT_FALSE(shown.pendingPrompt);

    ask();
    EXPECT_EQ(center.notificationSettings().pendingPrompt, alertAndSound);
    center.userChangeAuthorization(true);
    EXPECT_EQ(answers, std::vector{true}) << "the waiting request hears the answer given in the settings";
    shown = center.notificationSettings();
    EXPECT_EQ(shown.authorizationStatus, AuthorizationStatus::authorized);
    EXPECT_EQ(shown.allowedOptions, alertAndSound);
    EXPECT_FALSE(shown.pendingPrompt);

    center.userChangeAuthorization(false);
    EXPECT_EQ(center.notificationSettings().authorizationStatus, AuthorizationStatus::denied);
    EXPECT_TRUE(center.notificationSettings().allowedOptions.empty());
    ask();
    EXPECT_EQ(answers, (std::vector{true, false}));
    center.userChangeAuthorization(true);
    EXPECT_EQ(center.notificationSettings().allowedOptions, alertAndSound) << "what the app asked for";
    EXPECT_EQ(center.promptCount(), 1);

    // Allowed before the app ever asked: everything it may ask for.
    center.resetAuthorization();
    center.userChangeAuthorization(true);
    EXPECT_EQ(center.notificationSettings().allowedOptions,
              (std::set{AuthorizationOption::alert, AuthorizationOption::sound, AuthorizationOption::badge}));
    EXPECT_EQ(center.promptCount(), 0);
}

// The presenter (the page) is handed what the delegate presents as a banner, and only while the person allows
// alerts; it hears of the app's one prompt and of the person allowing notifications. Everything is recorded.
TEST_F(AuthorizationTest, ThePresenterShowsBannersOnlyWhileAlertsAreAllowed) {
    struct Presenting : NotificationCenterDelegate {
        std::set<PresentationOption> options{PresentationOption::banner};
        std::set<PresentationOption> willPresent(const Notification&) override { return options; }
        void didReceiveResponse(const Notification&, bool, std::function<void()> completion) override { completion(); }
    };
    auto delegate = std::make_shared<Presenting>();
    center.setDelegate(delegate);
    center.removeAllDeliveredNotifications();
    std::vector<std::string> shown;
    int asked = 0;
    center.setPresenter([&](const Notification& notification) { shown.push_back(notification.title); }, [&] { ++asked; });
    auto post = [&](const std::string& title) { center.add({title, title, "body", "proxy"}); };

    post("not asked yet");
    ask();
    ask();
    EXPECT_EQ(asked, 1) << "one prompt, one ask";
    post("prompt waiting");
    center.userAnswerPrompt(false);
    post("refused");
    center.userChangeAuthorization(true);
    EXPECT_EQ(asked, 2);
    post("allowed");
    delegate->options = {PresentationOption::list};
    post("listed only");
    delegate->options = {PresentationOption::banner};
    center.userChangeAuthorization(false);
    EXPECT_EQ(asked, 2);
    post("refused in the settings");
    // Allowed, but only sounds.
    center.resetAuthorization();
    center.requestAuthorization({AuthorizationOption::sound}, {});
    center.userAnswerPrompt(true);
    post("sounds only");

    EXPECT_EQ(shown, std::vector<std::string>{"allowed"});
    EXPECT_EQ(center.deliveredNotifications().size(), 7u);
    center.setPresenter({});
    center.setDelegate({});
    center.removeAllDeliveredNotifications();
}

}  // namespace
}  // namespace un
