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

}  // namespace
}  // namespace un
