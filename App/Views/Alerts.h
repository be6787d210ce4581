#pragma once
// The alert and presentation functions every screen calls on itself. Whatever presents never presents on top of
// another presentation: when the receiver already presents something, that goes first (animated) and the new
// controller is presented when the dismissal has finished.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

// Where an action sheet's popover points: a view (and a rectangle in it) or a bar button item.
struct PopoverAnchor {
    struct ViewAnchor {
        ui::Weak<ui::View> view;
        std::optional<ui::CGRect> rect;
    };
    struct BarButtonItemAnchor {
        ui::Weak<ui::BarButtonItem> item;
    };
    std::variant<ViewAnchor, BarButtonItemAnchor> target;

    static PopoverAnchor view(ui::View& view, std::optional<ui::CGRect> rect = std::nullopt) {
        return {ViewAnchor{&view, rect}};
    }
    static PopoverAnchor barButtonItem(ui::BarButtonItem& item) { return {BarButtonItemAnchor{&item}}; }
};

using AlertHandler = std::function<void(ui::AlertAction&)>;

// The OK alert: "OK" (cancel style) runs the handler.
void showAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
               ui::AlertController::Style style = ui::AlertController::Style::alert,
               std::optional<PopoverAnchor> anchor = std::nullopt, AlertHandler handler = {});

// The caller's action, then "Cancel".
void showConfirmation(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                      std::string actionTitle, ui::AlertAction::Style actionStyle, ui::AlertController::Style style,
                      std::optional<PopoverAnchor> anchor, AlertHandler handler, AlertHandler cancelHandler = {});

// One text field; "OK" is enabled only while the field holds text.
void showTextFieldAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                        std::optional<std::string> text, std::optional<std::string> placeholder,
                        ui::TextAutocapitalizationType autocapitalization, ui::KeyboardType keyboardType,
                        std::shared_ptr<ui::AlertAction> extraAction, std::function<void(std::string)> handler,
                        AlertHandler cancelHandler = {});

// Two text fields; "OK" is always enabled.
void showTextFieldsAlert(ui::ViewController& self, std::optional<std::string> title, std::optional<std::string> message,
                         std::optional<std::string> firstText, std::optional<std::string> secondText,
                         std::optional<std::string> firstPlaceholder, std::optional<std::string> secondPlaceholder,
                         std::function<void(std::optional<std::string>, std::optional<std::string>)> handler,
                         AlertHandler cancelHandler = {});

// The action method "textDidChange" of alerts: enables the action titled exactly "OK" while the first field
// holds text.
void textDidChange(ui::AlertController& alert);

void presentReplacing(ui::ViewController& self, std::shared_ptr<ui::ViewController> controller, bool animated,
                      std::function<void()> completion = {});

// Adds the child and pins its view to the container (the receiver's view when none is given).
void embed(ui::ViewController& self, std::shared_ptr<ui::ViewController> child, ui::View* container = nullptr);

bool isPresentedModally(const ui::ViewController& controller);

// Medium and large detents, starting at medium, with a grabber and rounded corners.
void configureSheetPresentation(ui::ViewController& controller);

// "Close" on Escape, sending done: along the responder chain.
std::vector<std::shared_ptr<ui::KeyCommand>> closeKeyCommands();
// Escape under the title of the bar button it stands for ("Cancel", "Close"), sending that button's action.
std::vector<std::shared_ptr<ui::KeyCommand>> escapeKeyCommands(std::string title, std::string action);

}  // namespace tarn
