#include "App/Views/StackController.h"

#include <algorithm>

#include "App/Views/SharedViews.h"
#include "Platform/UI/Window.h"

namespace tarn {

StackController::StackController(std::vector<StackItem> itemsValue, ui::LayoutAxis axis, bool adjusts)
    : stackView(std::make_shared<ui::StackView>()),
      items(std::move(itemsValue)),
      adjustsAxisToSize(adjusts),
      initialAxis_(axis) {}

void StackController::loadView() {
    ui::ViewController::loadView();
    ui::View& container = view();
    container.backgroundColor = ui::Color::systemBackground();
    container.layoutMargins = {};
    stackView->translatesAutoresizingMaskIntoConstraints = false;
    container.addSubview(stackView);
    ui::LayoutConstraint::activate({
        stackView->topAnchor().constraint(container.safeAreaLayoutGuide().topAnchor()),
        stackView->leadingAnchor().constraint(container.safeAreaLayoutGuide().leadingAnchor()),
        stackView->trailingAnchor().constraint(container.safeAreaLayoutGuide().trailingAnchor()),
        stackView->bottomAnchor().constraint(container.safeAreaLayoutGuide().bottomAnchor()),
    });
    stackView->axis = initialAxis_;
    stackView->distribution = ui::StackDistribution::fill;
    installItems(items);
}

void StackController::installItems(const std::vector<StackItem>& itemsToInstall) {
    for (const auto& arranged : std::vector(stackView->arrangedSubviews())) {
        stackView->removeArrangedSubview(arranged);
        arranged->removeFromSuperview();
    }
    for (const StackItem& item : itemsToInstall) {
        stackView->addArrangedSubview(item.view);
        applySize(item);
    }
    updateSeparators(stackView->axis);
}

void StackController::applySize(const StackItem& item) {
    auto existing = std::find_if(constraints.begin(), constraints.end(), [&](const auto& entry) { return entry.first == item; });
    if (existing != constraints.end()) {
        ui::LayoutConstraint::deactivate({existing->second});
        constraints.erase(existing);
    }
    const bool vertical = stackView->axis == ui::LayoutAxis::vertical;
    ui::LayoutAnchor anchor = vertical ? item.view->heightAnchor() : item.view->widthAnchor();
    std::shared_ptr<ui::LayoutConstraint> constraint;
    switch (item.size.kind) {
        case StackItem::Size::Kind::constant:
            constraint = anchor.constraint(item.size.value);
            break;
        case StackItem::Size::Kind::fraction: {
            ui::LayoutGuide& safeArea = view().safeAreaLayoutGuide();
            constraint = anchor.constraint(vertical ? safeArea.heightAnchor() : safeArea.widthAnchor(), item.size.value, 0);
            break;
        }
        case StackItem::Size::Kind::none:
            return;
    }
    constraint->priority = ui::layoutPriorityRequired;
    ui::LayoutConstraint::activate({constraint});
    constraints.push_back({item, constraint});
}

void StackController::updateSeparators(ui::LayoutAxis axis) {
    for (const auto& separator : separators) separator->removeFromSuperview();
    separators.clear();
    const auto& arranged = stackView->arrangedSubviews();
    for (std::size_t i = 1; i < arranged.size(); ++i) addSeparator(*arranged[i], axis);
}

void StackController::addSeparator(ui::View& pane, ui::LayoutAxis axis) {
    auto separator = std::make_shared<SeparatorView>(axis, ui::Color::separator(), 1 / ui::Screen::main().scale);
    separator->translatesAutoresizingMaskIntoConstraints = false;
    view().addSubview(separator);
    separators.push_back(separator);
    if (axis == ui::LayoutAxis::vertical) {
        view().addConstraints({
            separator->leadingAnchor().constraint(pane.leadingAnchor()),
            separator->trailingAnchor().constraint(pane.trailingAnchor()),
            separator->topAnchor().constraint(pane.topAnchor()),
        });
    } else {
        view().addConstraints({
            separator->topAnchor().constraint(pane.topAnchor()),
            separator->bottomAnchor().constraint(pane.bottomAnchor()),
            separator->leadingAnchor().constraint(pane.leadingAnchor()),
        });
    }
}

void StackController::adjustAxis(ui::CGSize size) {
    if (!adjustsAxisToSize) return;
    stackView->axis = size.width > size.height ? ui::LayoutAxis::horizontal : ui::LayoutAxis::vertical;
    installItems(items);
}

void StackController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    adjustAxis(view().frame.size);
}

void StackController::viewWillTransitionToSize(ui::CGSize size, ui::TransitionCoordinator& coordinator) {
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    adjustAxis(size);
}

}  // namespace tarn
