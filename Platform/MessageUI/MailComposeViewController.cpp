#include "Platform/MessageUI/MailComposeViewController.h"

namespace messageui {

namespace {

struct MailSystem {
    bool canSendMail = false;
    std::vector<Mail> outbox;
};

MailSystem& mailSystem() {
    static MailSystem system;
    return system;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

bool MailComposeViewController::canSendMail() { return mailSystem().canSendMail; }
void MailComposeViewController::setCanSendMail(bool canSend) { mailSystem().canSendMail = canSend; }
const std::vector<Mail>& MailComposeViewController::outbox() { return mailSystem().outbox; }
void MailComposeViewController::clearOutbox() { mailSystem().outbox.clear(); }

void MailComposeViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    foundation::Array recipients;
    for (const auto& recipient : mail_.toRecipients) recipients.emplace_back(recipient);
    p.set("toRecipients", std::move(recipients));
    p.set("subject", mail_.subject);
    p.set("body", mail_.body);
    p.set("isHTML", mail_.isHTML);
}

void MailComposeViewController::loadView() {
    auto view = std::make_shared<ui::View>();
    view->backgroundColor = ui::Color::systemBackground();
    const ui::Weak<MailComposeViewController> self(this);
    auto cancel = ui::Button::make(ui::ButtonType::system, ui::Action::make("Cancel", std::nullopt, [self](ui::Action&) {
        if (auto* controller = self.get()) controller->userCancel();
    }));
    sendButton_ = ui::Button::make(ui::ButtonType::system, ui::Action::make("Send", std::nullopt, [self](ui::Action&) {
        if (auto* controller = self.get()) controller->userSend();
    }));
    recipientsLabel_ = std::make_shared<ui::Label>();
    subjectLabel_ = std::make_shared<ui::Label>();
    bodyLabel_ = std::make_shared<ui::Label>();
    bodyLabel_->numberOfLines = 0;
    for (const auto& subview : std::vector<std::shared_ptr<ui::View>>{cancel, sendButton_, recipientsLabel_, subjectLabel_, bodyLabel_})
        view->addSubview(subview);
    setView(view);
    refreshView();
}

void MailComposeViewController::refreshView() {
    if (!recipientsLabel_) return;
    recipientsLabel_->setText("To: " + joined(mail_.toRecipients));
    subjectLabel_->setText("Subject: " + mail_.subject);
    bodyLabel_->setText(mail_.body);
    sendButton_->isEnabled = !mail_.toRecipients.empty();
}

void MailComposeViewController::setToRecipients(std::vector<std::string> recipients) {
    mail_.toRecipients = std::move(recipients);
    markChanged();
    refreshView();
}

void MailComposeViewController::setSubject(std::string subject) {
    mail_.subject = std::move(subject);
    markChanged();
    refreshView();
}

void MailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    mail_.body = std::move(body);
    mail_.isHTML = isHTML;
    markChanged();
    refreshView();
}

bool MailComposeViewController::userSend() {
    if (mail_.toRecipients.empty()) return false;
    if (!canSendMail()) {
        finish(MailComposeResult::failed, "Mail is not set up on this device.");
        return true;
    }
    mailSystem().outbox.push_back(mail_);
    finish(MailComposeResult::sent, std::nullopt);
    return true;
}

void MailComposeViewController::userCancel(bool savesDraft) {
    finish(savesDraft ? MailComposeResult::saved : MailComposeResult::cancelled, std::nullopt);
}

void MailComposeViewController::finish(MailComposeResult result, std::optional<std::string> error) {
    if (MailComposeViewControllerDelegate* delegate = mailComposeDelegate.get())
        delegate->mailComposeControllerDidFinish(*this, result, error);
}

}  // namespace messageui
