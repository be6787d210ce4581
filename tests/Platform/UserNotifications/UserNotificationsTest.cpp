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

}  // namespace
}  // namespace un
