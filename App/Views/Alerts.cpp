#include "App/Views/Alerts.h"

namespace tarn {

namespace {
using ui::AlertAction;
using ui::AlertController;

std::shared_ptr<ui::ViewController> retained(ui::ViewController& controller) {
    return std::static_pointer_cast<ui::ViewController>(controller.shared_from_this());
}

void anchorPopover(ui::ViewController& self, AlertController& alert, const std::optional<PopoverAnchor>& anchor) {
    ui::PopoverPresentationController* popover = alert.popoverPresentationController();
    if (!popover) return;
    if (!anchor) {
        popover->sourceView = &self.view();
        return;
    }
    if (auto* viewAnchor = std::get_if<PopoverAnchor::ViewAnchor>(&anchor->target)) {
        popover->sourceView = viewAnchor->view;
        popover->sourceRect = viewAnchor->rect.value_or(ui::CGRect{});
    } else {
        popover->barButtonItem = std::get<PopoverAnchor::BarButtonItemAnchor>(anchor->target).item;
    }
}

void presentAlert(ui::ViewController& self, std::shared_ptr<AlertController> alert) {
    if (ui::ViewController* presented = self.presentedViewController()) {
        presented->dismiss(true, [self = retained(self), alert] { self->present(alert, true); });
    } else {
        self.present(std::move(alert), true);
    }
}

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }
}  // namespace

void showAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
               AlertController::Style style, std::optional<PopoverAnchor> anchor, AlertHandler handler) {
    auto alert = AlertController::make(std::move(title), std::move(message), style);
    alert->addAction(AlertAction::make("OK", AlertAction::Style::cancel, [handler](AlertAction& action) {
        if (handler) handler(action);
    }));
    anchorPopover(self, *alert, anchor);
    presentAlert(self, alert);
}

void showConfirmation(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                      std::string actionTitle, AlertAction::Style actionStyle, AlertController::Style style,
                      std::optional<PopoverAnchor> anchor, AlertHandler handler, AlertHandler cancelHandler) {
    auto alert = AlertController::make(std::move(title), std::move(message), style);
    alert->addAction(AlertAction::make(std::move(actionTitle), actionStyle, std::move(handler)));
    alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel, std::move(cancelHandler)));
    anchorPopover(self, *alert, anchor);
    presentAlert(self, alert);
}

void showTextFieldAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                        std::optional<std::string> text, std::optional<std::string> placeholder,
                        ui::TextAutocapitalizationType autocapitalization, ui::KeyboardType keyboardType,
                        std::shared_ptr<AlertAction> extraAction, std::function<void(std::string)> handler,
                        AlertHandler cancelHandler) {
    auto alert = AlertController::make(std::move(title), std::move(message), AlertController::Style::alert);
    ui::AlertController* alertPointer = alert.get();
    alert->defineAction("textDidChange", [alertPointer](ui::Sender) { textDidChange(*alertPointer); });
    alert->addTextField([&](ui::TextField& field) {
        field.setText(text);
        field.placeholder = placeholder;
        field.autocapitalizationType = autocapitalization;
        field.keyboardType = keyboardType;
        field.clearButtonMode = ui::TextFieldViewMode::always;
        field.addTarget(alertPointer, "textDidChange", ui::ControlEvent::editingChanged);
    });
    if (extraAction) alert->addAction(extraAction);
    auto cancel = AlertAction::make("Cancel", AlertAction::Style::cancel, std::move(cancelHandler));
    // The handler reads the field through a weak reference, so the alert and its actions form no cycle.
    ui::Weak<AlertController> weakAlert(alertPointer);
    auto ok = AlertAction::make("OK", AlertAction::Style::standard, [weakAlert, handler](AlertAction&) {
        AlertController* current = weakAlert.get();
        if (!current || current->textFields().empty()) return;
        if (const auto entered = current->textFields().front()->text(); entered && handler) handler(*entered);
    });
    ok->isEnabled = hasText(text);
    alert->addAction(cancel);
    alert->addAction(ok);
    if (ui::PopoverPresentationController* popover = alert->popoverPresentationController()) {
        popover->sourceView = &self.view();
    }
    presentAlert(self, alert);
}

void showTextFieldsAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                         std::optional<std::string> firstText, std::optional<std::string> secondText,
                         std::optional<std::string> firstPlaceholder, std::optional<std::string> secondPlaceholder,
                         std::function<void(std::optional<std::string>, std::optional<std::string>)> handler,
                         AlertHandler cancelHandler) {
    auto alert = AlertController::make(std::move(title), std::move(message), AlertController::Style::alert);
    alert->addTextField([&](ui::TextField& field) { field.setText(firstText); });
    alert->addTextField([&](ui::TextField& field) { field.setText(secondText); });
    ui::TextField& first = *alert->textFields().front();
    ui::TextField& last = *alert->textFields().back();
    first.placeholder = firstPlaceholder;
    last.placeholder = secondPlaceholder;
    for (ui::TextField* field : {&first, &last}) {
        field->autocapitalizationType = ui::TextAutocapitalizationType::none;
        field->clearButtonMode = ui::TextFieldViewMode::always;
    }
    ui::Weak<AlertController> weakAlert(alert.get());
    auto ok = AlertAction::make("OK", AlertAction::Style::standard, [weakAlert, handler](AlertAction&) {
        AlertController* current = weakAlert.get();
        std::optional<std::string> firstValue, lastValue;
        if (current && !current->textFields().empty()) {
            firstValue = current->textFields().front()->text();
            lastValue = current->textFields().back()->text();
        }
        if (handler) handler(firstValue, lastValue);
    });
    alert->addAction(AlertAction::make("Cancel", AlertAction::Style::cancel, std::move(cancelHandler)));
    alert->addAction(ok);
    if (ui::PopoverPresentationController* popover = alert->popoverPresentationController()) {
        popover->sourceView = &self.view();
    }
    presentAlert(self, alert);
}

void textDidChange(AlertController& alert) {
    if (alert.textFields().empty()) return;
    const auto text = alert.textFields().front()->text();
    for (const auto& action : alert.actions()) {
        if (action->title == "OK") {
            action->isEnabled = hasText(text);
            return;
        }
    }
}

void presentReplacing(ui::ViewController& self, std::shared_ptr<ui::ViewController> controller, bool animated,
                      std::function<void()> completion) {
    if (ui::ViewController* presented = self.presentedViewController()) {
        presented->dismiss(animated, [self = retained(self), controller, animated, completion] {
            self->present(controller, animated, completion);
        });
    } else {
        self.present(std::move(controller), animated, std::move(completion));
    }
}

void embed(ui::ViewController& self, std::shared_ptr<ui::ViewController> child, ui::View* container) {
    ui::View& host = container ? *container : self.view();
    self.addChild(child);
    auto childView = child->viewShared();
    host.addSubview(childView);
    child->didMoveToParent(&self);
    childView->translatesAutoresizingMaskIntoConstraints = false;
    ui::LayoutConstraint::activate({
        childView->topAnchor().constraint(host.topAnchor()),
        childView->bottomAnchor().constraint(host.bottomAnchor()),
        childView->leadingAnchor().constraint(host.leadingAnchor()),
        childView->trailingAnchor().constraint(host.trailingAnchor()),
    });
}

bool isPresentedModally(const ui::ViewController& controller) {
    if (ui::ViewController* presenting = controller.presentingViewController();
        presenting && presenting->presentedViewController() == &controller) {
        return true;
    }
    ui::ViewController* parent = controller.parent();
    return parent ? isPresentedModally(*parent) : false;
}

void configureSheetPresentation(ui::ViewController& controller) {
    ui::SheetPresentationController* sheet = controller.sheetPresentationController();
    if (!sheet) return;
    using Detent = ui::SheetPresentationController::Detent;
    sheet->detents = {Detent::medium, Detent::large};
    sheet->selectedDetentIdentifier = Detent::medium;
    sheet->largestUndimmedDetentIdentifier = Detent::medium;
    sheet->widthFollowsPreferredContentSizeWhenEdgeAttached = false;
    sheet->prefersEdgeAttachedInCompactHeight = true;
    sheet->prefersScrollingExpandsWhenScrolledToEdge = false;
    sheet->prefersGrabberVisible = true;
    sheet->preferredCornerRadius = 30;
}

std::vector<std::shared_ptr<ui::KeyCommand>> closeKeyCommands() { return escapeKeyCommands("Close", "done:"); }

std::vector<std::shared_ptr<ui::KeyCommand>> escapeKeyCommands(std::string title, std::string action) {
    return {ui::KeyCommand::make(std::move(title), std::move(action), ui::KeyInput::escape)};
}

}  // namespace tarn
