#pragma once
// The mail composer: recipients, subject and body set by the app, sent or cancelled by the user. Mail can be
// sent only where an account is set up (`canSendMail`, off unless `setCanSendMail` turns it on); a sent mail
// goes to the outbox, which tests read. The composer does not go away by itself: its delegate dismisses it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Controls.h"
#include "Platform/UI/ViewController.h"

namespace messageui {

enum class MailComposeResult { cancelled, saved, sent, failed };

class MailComposeViewController;

class MailComposeViewControllerDelegate {
public:
    virtual ~MailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MailComposeViewController& controller, MailComposeResult result,
                                                const std::optional<std::string>& error) = 0;
};

struct Mail {
    std::vector<std::string> toRecipients;
    std::string subject;
    std::string body;
    bool isHTML = false;
    friend bool operator==(const Mail&, const Mail&) = default;
};

class MailComposeViewController : public ui::ViewController {
public:
    static bool canSendMail();
    static void setCanSendMail(bool canSend);
    // Mails sent so far, oldest first.
    static const std::vector<Mail>& outbox();
    static void clearOutbox();

    MailComposeViewController() = default;
    std::string kind() const override { return "MailComposeViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // The mail's fields mark it as they are set.
    void loadView() override;

    ui::WeakDelegate<MailComposeViewControllerDelegate> mailComposeDelegate;
    void setToRecipients(std::vector<std::string> recipients);
    void setSubject(std::string subject);
    void setMessageBody(std::string body, bool isHTML);
    const Mail& mail() const { return mail_; }

    // Send is refused (false) while there is no recipient. Without a mail account the result is failed.
    bool userSend();
    // Cancelling deletes the draft, or keeps it (result saved).
    void userCancel(bool savesDraft = false);

private:
    void refreshView();
    void finish(MailComposeResult result, std::optional<std::string> error);

    Mail mail_;
    std::shared_ptr<ui::Label> recipientsLabel_;
    std::shared_ptr<ui::Label> subjectLabel_;
    std::shared_ptr<ui::Label> bodyLabel_;
    std::shared_ptr<ui::Button> sendButton_;
};

}  // namespace messageui
