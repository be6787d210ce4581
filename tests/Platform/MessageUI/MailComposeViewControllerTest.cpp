#include "Platform/MessageUI/MailComposeViewController.h"

#include <gtest/gtest.h>

#include "Platform/UI/Interaction.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/WindowFixture.h"

namespace messageui {
namespace {

// Dismisses the composer when it finishes, as the settings screen does.
class Presenter : public ui::ViewController, public MailComposeViewControllerDelegate {
public:
    void mailComposeControllerDidFinish(MailComposeViewController&, MailComposeResult result,
                                        const std::optional<std::string>& error) override {
        results.emplace_back(result, error);
        dismiss(false);
    }
    std::vector<std::pair<MailComposeResult, std::optional<std::string>>> results;
};

class MailComposeTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        MailComposeViewController::clearOutbox();
    }
    void TearDown() override {
        MailComposeViewController::setCanSendMail(false);
        MailComposeViewController::clearOutbox();
        WindowFixture::TearDown();
    }

    std::shared_ptr<MailComposeViewController> compose(std::vector<std::string> recipients) {
        auto composer = std::make_shared<MailComposeViewController>();
        composer->mailComposeDelegate = presenter.get();
        composer->setToRecipients(std::move(recipients));
        composer->setSubject("Tarnwick");
        composer->setMessageBody("OS version: 6.1.0\n\n\n", false);
        presenter->present(composer, false);
        return composer;
    }

    std::shared_ptr<Presenter> presenter = show(std::make_shared<Presenter>());
};

TEST_F(MailComposeTest, ShowsWhatTheAppSet) {
    auto composer = compose({"support@example.com"});
    EXPECT_EQ(ui::visibleTexts(composer->view()),
              (std::vector<std::string>{"Cancel", "Send", "To: support@example.com", "Subject: Tarnwick",
                                        "OS version: 6.1.0\n\n\n"}));
    const std::string json = ui::serializeToJSON(*window);
    EXPECT_EQ(json, ui::serializeToJSON(*window));
    EXPECT_NE(json.find(R"("kind":"MailComposeViewController")"), std::string::npos);
    EXPECT_NE(json.find(R"("toRecipients":["support@example.com"],"subject":"Tarnwick")"), std::string::npos);
}

TEST_F(MailComposeTest, EachEndIsReportedToTheDelegate) {
    enum class Account { setUp, missing };
    enum class Tap { send, cancel, cancelKeepingDraft };
    struct Case {
        std::string_view name;
        Account account;
        Tap tap;
        MailComposeResult result;
        bool hasError;
        std::size_t sent;
    };
    const Case cases[] = {
        {"sent", Account::setUp, Tap::send, MailComposeResult::sent, false, 1},
        {"no mail account", Account::missing, Tap::send, MailComposeResult::failed, true, 0},
        {"cancelled", Account::setUp, Tap::cancel, MailComposeResult::cancelled, false, 0},
        {"draft kept", Account::setUp, Tap::cancelKeepingDraft, MailComposeResult::saved, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenter->results.clear();
        MailComposeViewController::clearOutbox();
        MailComposeViewController::setCanSendMail(c.account == Account::setUp);
        EXPECT_EQ(MailComposeViewController::canSendMail(), c.account == Account::setUp);
        auto composer = compose({"support@example.com"});
        if (c.tap == Tap::send) EXPECT_TRUE(composer->userSend());
        else composer->userCancel(c.tap == Tap::cancelKeepingDraft);
        ASSERT_EQ(presenter->results.size(), 1u);
        EXPECT_EQ(presenter->results[0].first, c.result);
        EXPECT_EQ(presenter->results[0].second.has_value(), c.hasError);
        EXPECT_EQ(MailComposeViewController::outbox().size(), c.sent);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
    }
}

TEST_F(MailComposeTest, SendNeedsARecipient) {
    MailComposeViewController::setCanSendMail(true);
    auto composer = compose({});
    EXPECT_FALSE(composer->userSend());
    EXPECT_TRUE(presenter->results.empty());
    EXPECT_EQ(presenter->presentedViewController(), composer.get());
    composer->setToRecipients({"a@example.com"});
    EXPECT_TRUE(composer->userSend());
    ASSERT_EQ(MailComposeViewController::outbox().size(), 1u);
    EXPECT_EQ(MailComposeViewController::outbox()[0],
              (Mail{{"a@example.com"}, "Tarnwick", "OS version: 6.1.0\n\n\n", false}));
}

}  // namespace
}  // namespace messageui
