#pragma once
// The message pane of the regular-width history: the request of one exchange beside its response, each in a
// message viewer, the response's size and duration as the title of its bar. The request viewer's bar carries
// the appearance menu of the text views. It shows its exchange again whenever the message-editor settings
// change; it never calls its owner back.

#include <memory>
#include <optional>

#include "App/Capture/Document.h"
#include "App/Model/HTTP.h"
#include "App/Rules/Settings.h"
#include "App/Views/NotificationNames.h"
#include "App/Views/StackController.h"
#include "App/Viewer/MessageModeController.h"

namespace tarn {

class TransactionStackController : public StackController {
public:
    explicit TransactionStackController(std::shared_ptr<Document> document, Settings& settings = Settings::shared());
    ~TransactionStackController() override;
    std::string kind() const override { return "TransactionStackController"; }

    Settings& settings;
    const std::shared_ptr<MessageModeController> requestController;
    const std::shared_ptr<MessageModeController> responseController;

    const std::optional<HTTP::Transaction>& transaction() const { return transaction_; }
    // Shows both halves again, also for the same exchange.
    void setTransaction(std::optional<HTTP::Transaction> transaction);
    void reloadRequest();
    void reloadResponse();
    void reload();

    void viewDidLoad() override;

private:
    std::shared_ptr<ui::Menu> appearanceMenu();
    std::optional<HTTP::Transaction> transaction_;
};

}  // namespace tarn
