#include "App/History/TransactionController.h"

#include "App/Views/Alerts.h"
#include "App/Views/NotificationNames.h"
#include "App/Views/SharedViews.h"
#include "App/Viewer/EditorView.h"
#include "Platform/Foundation/URL.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace tarn {

namespace {

std::shared_ptr<ui::Menu> inlineSection(std::vector<std::shared_ptr<ui::MenuElement>> children) {
    return ui::Menu::make("", std::move(children), {.displayInline = true});
}

// The text views' appearance switches: each writes the opposite of its setting and announces it.
struct AppearanceToggle {
    const char* title;
    const char* symbol;
    bool (Settings::*read)() const;
    void (Settings::*write)(bool);
};
constexpr AppearanceToggle appearanceToggles[] = {
    {"Wrap Lines", "return", &Settings::appearanceWrapLines, &Settings::setAppearanceWrapLines},
    {"Show Line Numbers", "rectangle.leftthird.inset.filled", &Settings::appearanceShowLineNumbers,
     &Settings::setAppearanceShowLineNumbers},
    {"Show Invisibles", "paragraphsign", &Settings::appearanceShowInvisibleCharacters,
     &Settings::setAppearanceShowInvisibleCharacters},
};

}  // namespace

TransactionController::TransactionController(std::shared_ptr<Document> document, Message::Mode preferredMode,
                                             Settings& settingsValue)
    : MessageModeController(std::move(document), preferredMode, settingsValue),
      settings(settingsValue),
      requestButton(std::make_shared<ui::Button>(ui::ButtonType::system)),
      responseButton(std::make_shared<ui::Button>(ui::ButtonType::system)) {
    defineAction("requestAction", [this](ui::Sender) { select(Selection::request); });
    defineAction("responseAction", [this](ui::Sender) { select(Selection::response); });
    defineAction("close:", [this](ui::Sender) { dismiss(true); });
    defineAction("updatedMessageEditorWith:", [this](ui::Sender) { updateMessage(); });
    for (const auto& button : {requestButton, responseButton})
        button->configuration = makeButtonConfiguration(std::nullopt, false, ui::TextStyle::subheadline);
}

TransactionController::~TransactionController() {
    ui::NotificationCenter::defaultCenter().removeObserver(this);
    ui::printDeinit("TransactionController");
}

void TransactionController::viewDidLoad() {
    MessageModeController::viewDidLoad();
    ui::NotificationCenter::defaultCenter().addObserver(this, std::string(updatedMessageEditor),
                                                        [this](const ui::Notification&) {
                                                            perform("updatedMessageEditorWith:", nullptr);
                                                        });
    navigationItem().scrollEdgeAppearance = ui::NavigationBarAppearance{};

    requestButton->addTarget(this, "requestAction", ui::ControlEvent::touchUpInside);
    responseButton->addTarget(this, "responseAction", ui::ControlEvent::touchUpInside);
    navigationItem().leftBarButtonItems = {ui::BarButtonItem::withCustomView(requestButton),
                                           ui::BarButtonItem::withCustomView(responseButton)};

    auto more = ui::BarButtonItem::withMenu(std::nullopt, ui::Image::systemName("ellipsis.circle"), makeMoreMenu());
    more->accessibilityLabel = "More";
    navigationItem().rightBarButtonItems = {ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::close, this, "close:"),
                                            more};
}

void TransactionController::viewWillDisappear(bool animated) {
    MessageModeController::viewWillDisappear(animated);
    if (dismissing) dismissing();
}

std::shared_ptr<ui::Menu> TransactionController::makeMoreMenu() {
    ui::Weak<TransactionController> weak(this);
    auto run = [weak](std::function<void(TransactionController&)> work) {
        return [weak, work = std::move(work)](ui::Action&) {
            if (TransactionController* self = weak.get()) work(*self);
        };
    };
    // Callbacks the owner did not set do nothing.
    auto call = [](std::function<void()> TransactionController::*callback) {
        return [callback](TransactionController& self) {
            if (self.*callback) (self.*callback)();
        };
    };
    auto share = ui::Menu::make("Share", {ui::DeferredMenuElement::uncached([weak](ui::DeferredMenuElement::Completion completion) {
                                    TransactionController* self = weak.get();
                                    completion(self ? self->shareEntries() : std::vector<std::shared_ptr<ui::MenuElement>>{});
                                })},
                                {}, ui::Image::systemName("square.and.arrow.up"));
    std::vector<std::shared_ptr<ui::MenuElement>> toggles;
    for (const AppearanceToggle& toggle : appearanceToggles) {
        toggles.push_back(ui::DeferredMenuElement::uncached([weak, toggle](ui::DeferredMenuElement::Completion completion) {
            TransactionController* self = weak.get();
            if (!self) return completion({});
            auto action = ui::Action::make(toggle.title, ui::Image::systemName(toggle.symbol), [weak, toggle](ui::Action&) {
                TransactionController* owner = weak.get();
                if (!owner) return;
                (owner->settings.*toggle.write)(!(owner->settings.*toggle.read)());
                ui::NotificationCenter::defaultCenter().post(std::string(updatedAppearance));
            });
            action->state = (self->settings.*toggle.read)() ? ui::MenuElementState::on : ui::MenuElementState::off;
            completion({action});
        }));
    }
    return ui::Menu::make(
        "", {inlineSection({ui::Action::make("Copy URL", ui::Image::systemName("doc.on.doc"),
                                             run([](TransactionController& self) { self.copyURL(); }))}),
             share,
             inlineSection({ui::Action::make("Edit Request", ui::Image::systemName("square.and.pencil"),
                                             run(call(&TransactionController::editingRequest))),
                            ui::Action::make("Add Match Rule", ui::Image::systemName("wrench.adjustable"),
                                             run(call(&TransactionController::matching))),
                            ui::Action::make("Filter by Host", ui::Image::systemName("line.3.horizontal.decrease"),
                                             run(call(&TransactionController::filtering)))}),
             inlineSection(std::move(toggles))});
}

std::vector<std::shared_ptr<ui::MenuElement>> TransactionController::shareEntries() {
    if (!transaction) return {};
    ui::Weak<TransactionController> weak(this);
    const std::string& uri = transaction->request.uri;
    auto entry = [weak, uri](const char* title, std::optional<Family> family, HTTP::Body body) {
        return ui::Action::make(title, ui::Image::systemName("square.and.arrow.up"), [weak, uri, family, body](ui::Action&) {
            if (TransactionController* self = weak.get(); self && self->sharing) self->sharing(uri, family, body);
        });
    };
    std::vector<std::shared_ptr<ui::MenuElement>> entries;
    const HTTP::Request& request = transaction->request;
    if (!request.body.isNone()) entries.push_back(entry("Request Body", request.family, request.body));
    if (const auto& response = transaction->response; response && !response->body.isNone())
        entries.push_back(entry("Response Body", response->family, response->body));
    return entries;
}

void TransactionController::copyURL() {
    if (!transaction) return;
    const HTTP::Target& target = transaction->target;
    const auto url = foundation::urlFromTarget(target.host, target.port, target.isSSL, transaction->request.uri);
    ui::Pasteboard::general().string = url ? std::optional<std::string>(url->absoluteString()) : std::nullopt;
}

void TransactionController::select(Selection newSelection) {
    selection = newSelection;
    updateMessage();
    if (changingSelection) changingSelection(newSelection);
}

void TransactionController::updateMessage() {
    requestButton->configuration = makeButtonConfiguration("Request", selection == Selection::request, ui::TextStyle::subheadline);
    responseButton->configuration = makeButtonConfiguration("Response", selection == Selection::response, ui::TextStyle::subheadline);
    requestButton->setTitle("Request", ui::ControlState::normal);
    responseButton->setTitle("Response", ui::ControlState::normal);
    markToggle(*requestButton, selection == Selection::request);
    markToggle(*responseButton, selection == Selection::response);
    setAccessibilityName(selection == Selection::request ? "Request" : "Response");
    requestButton->layoutIfNeeded();
    responseButton->layoutIfNeeded();

    Message message{foundation::Data{}};
    if (transaction && selection == Selection::request) message = Message{transaction->request};
    else if (transaction && transaction->response && selection == Selection::response) message = Message{*transaction->response};
    show(message, settings.messageShowBinary(), false);
    optionsView->setTitle(std::nullopt, MessageOptionsView::Buttons::navigation);
}

std::vector<std::shared_ptr<ui::KeyCommand>> TransactionController::keyCommands() const {
    return escapeKeyCommands("Close", "close:");
}

}  // namespace tarn
