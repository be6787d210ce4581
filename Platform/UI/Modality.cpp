#include "Platform/UI/Modality.h"

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Window.h"

namespace ui {

bool isModal(PresentationController& presentation) {
    const ModalPresentationStyle style = presentation.presentationStyle();
    const bool sheet = style == ModalPresentationStyle::automatic || style == ModalPresentationStyle::pageSheet ||
                       style == ModalPresentationStyle::formSheet;
    auto* detents = dynamic_cast<SheetPresentationController*>(&presentation);
    if (!sheet || !detents || !detents->largestUndimmedDetentIdentifier) return true;
    if (*detents->largestUndimmedDetentIdentifier == SheetPresentationController::Detent::large) return false;
    return detents->currentDetent() == SheetPresentationController::Detent::large;
}

std::size_t inputFloor(const Window& window) {
    std::size_t floor = 0;
    const auto& layers = window.subviews();
    for (ViewController* controller : window.presentationChain()) {
        if (!controller->presentingViewController() || !isModal(*controller->presentationController())) continue;
        View* view = controller->viewIfLoaded();
        if (!view || view->superview() != &window) continue;
        for (std::size_t i = floor; i < layers.size(); ++i) {
            if (layers[i].get() == view) {
                floor = i;
                break;
            }
        }
    }
    return floor;
}

bool acceptsUserInput(const View& view) {
    const Window* window = view.window();
    if (!window) return true;
    const std::size_t floor = inputFloor(*window);
    if (floor == 0) return true;
    // The view's layer: the subview of the window that holds it.
    const View* layer = &view;
    while (layer->superview() != window) {
        if (!layer->superview()) return true;
        layer = layer->superview();
    }
    const auto& layers = window->subviews();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].get() == layer) return i >= floor;
    }
    return false;
}

std::shared_ptr<AlertAction> returnAction(const AlertController& alert) {
    if (alert.preferredAction) return alert.preferredAction;
    std::shared_ptr<AlertAction> found;
    for (const auto& action : alert.actions()) {
        if (action->style != AlertAction::Style::standard) continue;
        if (found) return nullptr;
        found = action;
    }
    if (found) return found;
    const auto& actions = alert.actions();
    if (actions.size() == 1 && actions.front()->style != AlertAction::Style::destructive) return actions.front();
    return nullptr;
}

std::shared_ptr<AlertAction> cancelAction(const AlertController& alert) {
    for (const auto& action : alert.actions()) {
        if (action->style == AlertAction::Style::cancel) return action;
    }
    return nullptr;
}

namespace {
bool tap(AlertController& alert, const std::shared_ptr<AlertAction>& action) {
    if (!action) return false;
    // Taken twice in a row (a key held down), the alert is already on its way out.
    if (action->isEnabled && !alert.isBeingDismissed() && alert.presentingViewController()) {
        alert.dismiss(true, [action] { action->perform(); });
    }
    return true;
}
}  // namespace

bool userPressReturn(AlertController& alert) { return tap(alert, returnAction(alert)); }

bool userPressEscape(AlertController& alert) { return tap(alert, cancelAction(alert)); }

}  // namespace ui
