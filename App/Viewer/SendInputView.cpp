#include "App/Viewer/SendInputView.h"

#include "App/Views/SharedViews.h"

namespace tarn {

SendInputView::SendInputView() : ui::InputView(ui::CGRect::make(0, 0, 0, 44), ui::InputViewStyle::keyboard) {
    ui::Weak<SendInputView> weakSelf(this);
    auto hide = keyboardAccessoryButton("", ui::Image::systemName("keyboard.chevron.compact.down"),
                                        ui::Action::make("", std::nullopt, [weakSelf](ui::Action&) {
                                            if (auto* self = weakSelf.get(); self && self->hiding) self->hiding();
                                        }));
    hide->accessibilityLabel = "Hide Keyboard";
    auto leadingSpacer = std::make_shared<ui::View>();
    auto trailingSpacer = std::make_shared<ui::View>();
    items_ = {hide, leadingSpacer};
    for (std::string character : {":", "/", "?", "&", "="}) {
        items_.push_back(keyboardAccessoryButton(
            character, std::nullopt, ui::Action::make("", std::nullopt, [weakSelf, character](ui::Action&) {
                if (auto* self = weakSelf.get(); self && self->inserting) self->inserting(character);
            })));
    }
    auto send = keyboardAccessoryButton("Send", ui::Image::systemName("paperplane.fill"),
                                        ui::Action::make("", std::nullopt, [weakSelf](ui::Action&) {
                                            if (auto* self = weakSelf.get(); self && self->sending) self->sending();
                                        }));
    send->setContentCompressionResistancePriority(ui::layoutPriorityRequired, ui::LayoutAxis::horizontal);
    items_.push_back(trailingSpacer);
    items_.push_back(send);

    auto stack = std::make_shared<ui::StackView>(items_);
    stack->axis = ui::LayoutAxis::horizontal;
    stack->alignment = ui::StackAlignment::center;
    stack->spacing = 5;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(stack);
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(safeAreaLayoutGuide().topAnchor()),
        stack->bottomAnchor().constraint(safeAreaLayoutGuide().bottomAnchor()),
        stack->leadingAnchor().constraint(safeAreaLayoutGuide().leadingAnchor(), 3),
        stack->trailingAnchor().constraint(safeAreaLayoutGuide().trailingAnchor(), -3),
        leadingSpacer->widthAnchor().constraint(trailingSpacer->widthAnchor()),
    });
}

}  // namespace tarn
