#include "App/Rewrites/RowLooks.h"

#include "Platform/UI/Gesture.h"

namespace tarn {

void configureSwitchRow(ui::TableViewCell& cell, const std::string& title, bool isOn, ui::Responder* target,
                        const ui::Selector& action) {
    cell.imageView()->image.reset();
    ui::Label& text = *cell.textLabel();
    text.setText(title);
    text.font = ui::Font::preferredFont(ui::TextStyle::body);
    text.textColor = ui::Color::label();
    text.textAlignment = ui::TextAlignment::left;
    // The row drawn again keeps its switch: one put in its place is a new control to a screen reader, which
    // finds the one it was on gone (the focus on it, or coming to it, is lost without a word).
    auto toggle = std::dynamic_pointer_cast<ui::Switch>(cell.accessoryView());
    if (!toggle || std::optional<std::string>(toggle->accessibilityLabel) != title) {
        toggle = std::make_shared<ui::Switch>();
        toggle->accessibilityLabel = title;
        cell.setAccessoryView(toggle);
    }
    toggle->setOn(isOn);
    toggle->removeTarget(target, action, ui::ControlEvent::valueChanged);
    toggle->addTarget(target, action, ui::ControlEvent::valueChanged);
    cell.selectionStyle = ui::TableViewCellSelectionStyle::none;
    cell.accessoryType = ui::TableViewCellAccessoryType::none;
}

void showChecked(ui::TableViewCell& cell, bool checked) {
    cell.imageView()->image =
        ui::Image::systemName(checked ? "checkmark.circle.fill" : "circle", ui::SymbolConfiguration::preferringMulticolor());
    cell.imageView()->tintColor = checked ? ui::Color::link() : ui::Color::tertiaryLabel();
    cell.accessibilityTraits = ui::withTrait(cell.accessibilityTraits, ui::AccessibilityTraits::selected, checked);
}

void showSwitchedOn(ui::TableViewCell& cell, bool isOn) {
    showChecked(cell, isOn);
    // A row that switches its item on and off is a toggle: read as checked or not, not as a choice.
    cell.accessibilityTraits = ui::withTrait(cell.accessibilityTraits, ui::AccessibilityTraits::toggleButton, true);
}

void addEndEditingTap(ui::ViewController& screen) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>(&screen, "tapped:");
    tap->cancelsTouchesInView = false;
    screen.view().addGestureRecognizer(tap);
}

std::shared_ptr<ui::ContextualAction> swipeAction(ui::ContextualActionStyle style, const std::string& title,
                                                  const std::string& symbol, ui::Color background,
                                                  std::function<void()> perform) {
    auto action = ui::ContextualAction::make(
        style, title, [perform = std::move(perform)](ui::ContextualAction&, ui::View&, std::function<void(bool)> completion) {
            completion(true);
            perform();
        });
    action->image = ui::Image::systemName(symbol);
    action->backgroundColor = background;
    return action;
}

}  // namespace tarn
