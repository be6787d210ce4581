#include "App/History/TransactionStackController.h"

#include "App/Viewer/EditorView.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

TransactionStackController::TransactionStackController(std::shared_ptr<Document> document, Settings& settingsValue)
    : StackController({}, ui::LayoutAxis::horizontal, false),
      settings(settingsValue),
      requestController(std::make_shared<MessageModeController>(document, Message::Mode::text, settingsValue)),
      responseController(std::make_shared<MessageModeController>(document, Message::Mode::text, settingsValue)) {
    requestController->setAccessibilityName("Request");
    responseController->setAccessibilityName("Response");
    items = {{requestController->viewShared(), StackItem::Size::fraction(0.5)},
             {responseController->viewShared(), StackItem::Size::none()}};
    addChild(requestController);
    addChild(responseController);
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedMessageEditor),
                                                        [this](const ui::Notification&) { reload(); });
}

TransactionStackController::~TransactionStackController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("TransactionStackController");
}

void TransactionStackController::viewDidLoad() {
    StackController::viewDidLoad();
    ui::Weak<TransactionStackController> weak(this);
    // The viewer has stored the chosen mode as its preferred one; showing again picks it up.
    requestController->changingMode = [weak](Message::Mode) {
        if (auto* self = weak.get()) self->reloadRequest();
    };
    responseController->changingMode = [weak](Message::Mode) {
        if (auto* self = weak.get()) self->reloadResponse();
    };
    ui::Button& actions = *requestController->optionsView->actionsButton;
    actions.menu = appearanceMenu();
    actions.showsMenuAsPrimaryAction = true;
    actions.isHidden = false;
}

std::shared_ptr<ui::Menu> TransactionStackController::appearanceMenu() {
    struct Toggle {
        const char* title;
        const char* symbol;
        const char* key;
        bool (Settings::*read)() const;
    };
    static constexpr Toggle toggles[] = {
        {"Wrap Lines", "return", "appearanceWrapLines", &Settings::appearanceWrapLines},
        {"Show Line Numbers", "rectangle.leftthird.inset.filled", "appearanceShowLineNumbers", &Settings::appearanceShowLineNumbers},
        {"Show Invisibles", "paragraphsign", "appearanceShowInvisibleCharacters", &Settings::appearanceShowInvisibleCharacters},
    };
    std::vector<std::shared_ptr<ui::MenuElement>> children;
    Settings* store = &settings;
    for (const Toggle& toggle : toggles) {
        // Built each time the menu opens, so the check mark shows the setting as it is then.
        children.push_back(ui::DeferredMenuElement::uncached([store, toggle](ui::DeferredMenuElement::Completion completion) {
            auto action = ui::Action::make(toggle.title, ui::Image::systemName(toggle.symbol), [store, toggle](ui::Action&) {
                store->preferences().setBool(toggle.key, !(store->*toggle.read)());
                ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
            });
            action->state = (store->*toggle.read)() ? ui::MenuElementState::on : ui::MenuElementState::off;
            completion({action});
        }));
    }
    ui::MenuOptions options;
    options.displayInline = true;
    return ui::Menu::make("", std::move(children), options);
}

void TransactionStackController::setTransaction(std::optional<HTTP::Transaction> transaction) {
    transaction_ = std::move(transaction);
    reloadRequest();
    reloadResponse();
}

void TransactionStackController::reloadRequest() {
    if (!transaction_) return requestController->clear();
    requestController->show(Message{transaction_->request}, settings.messageShowBinary(), false);
    requestController->optionsView->setTitle(std::nullopt, {});
}

void TransactionStackController::reloadResponse() {
    if (!transaction_ || !transaction_->response) return responseController->clear();
    responseController->show(Message{*transaction_->response}, settings.messageShowBinary(), false);
    responseController->optionsView->setTitle(transaction_->summaryText(), {});
}

void TransactionStackController::reload() {
    reloadRequest();
    reloadResponse();
}

}  // namespace tarn
