#pragma once
// One recorded exchange in compact width: a message viewer showing either its request or its response, picked
// with the Request and Response buttons of the navigation bar. The bar's "more" menu copies the URL and toggles
// the text views' appearance itself; everything else (sharing a body, Edit Request, Add Match Rule, Filter by
// Host, back and next, the half and mode last chosen, the dismissal) goes to the owner through callbacks.
//
// The owner sets `transaction` and `selection`, then calls `updateMessage()`; the same sequence updates a
// screen already on display (another entry, a response that arrived, a new mode).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/Model/HTTP.h"
#include "App/Rules/Settings.h"
#include "App/Viewer/MessageModeController.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/Menu.h"

namespace tarn {

class TransactionController : public MessageModeController {
public:
    enum class Selection { request, response };

    TransactionController(std::shared_ptr<Document> document, Message::Mode preferredMode,
                          Settings& settings = Settings::shared());
    ~TransactionController() override;
    std::string kind() const override { return "TransactionController"; }

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    void viewWillDisappear(bool animated) override;

    Settings& settings;
    const std::shared_ptr<ui::Button> requestButton;
    const std::shared_ptr<ui::Button> responseButton;
    std::function<void()> editingRequest;
    std::function<void()> matching;
    std::function<void()> filtering;
    // The request's URI, then the family and body of the chosen message.
    std::function<void(const std::string&, std::optional<Family>, const HTTP::Body&)> sharing;
    // After the chosen half is shown.
    std::function<void(Selection)> changingSelection;
    // Every time the screen is about to go away.
    std::function<void()> dismissing;
    std::optional<HTTP::Transaction> transaction;
    Selection selection = Selection::request;

    // Marks the selected half's button and shows that half; without it (no transaction, no response yet) the
    // viewer is empty.
    void updateMessage();
    // The buttons' action: shows the half, then tells `changingSelection`, also for the half already shown.
    void select(Selection newSelection);
    void copyURL();
    // "Request Body" and "Response Body" for the messages that have one, from the transaction shown now.
    std::vector<std::shared_ptr<ui::MenuElement>> shareEntries();

private:
    std::shared_ptr<ui::Menu> makeMoreMenu();
};

}  // namespace tarn
