#include "App/Views/FlagsCell.h"

#include "App/Views/SharedViews.h"

namespace tarn {

FlagsCell::FlagsCell(ui::TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::standard, std::move(reuseIdentifier)),
      circle(ui::Image::systemName("circle", ui::SymbolConfiguration::withScale(ui::SymbolScale::large))),
      filledCircle(ui::Image::systemName("circle.fill", ui::SymbolConfiguration::withScale(ui::SymbolScale::large))) {
    auto outer = std::make_shared<ui::StackView>();
    outer->axis = ui::LayoutAxis::horizontal;
    outer->distribution = ui::StackDistribution::fillEqually;
    outer->spacing = 0;
    for (std::size_t index = 0; index < allFlags.size(); ++index) {
        const Flag flag = allFlags[index];
        auto button = std::make_shared<ui::Button>(ui::ButtonType::custom);
        button->setImage(circle, ui::ControlState::normal);
        // The buttons live inside the cell, so their actions cannot outlive it.
        ui::Button* buttonPointer = button.get();
        button->addAction(ui::Action::make("", std::nullopt, [this, buttonPointer](ui::Action&) { buttonAction(*buttonPointer); }),
                          ui::ControlEvent::touchUpInside);
        button->tintColor = ui::Color(color(flag));
        button->tag = static_cast<int>(index);
        markToggle(*button, false);
        buttons.push_back(button);
        auto label = std::make_shared<ui::Label>();
        label->font = ui::Font::preferredFont(ui::TextStyle::caption2);
        label->textColor = ui::Color::secondaryLabel();
        label->textAlignment = ui::TextAlignment::center;
        label->setText(std::string(title(flag)));
        auto column = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{button, label});
        column->axis = ui::LayoutAxis::vertical;
        column->spacing = 5;
        outer->addArrangedSubview(column);
    }
    outer->translatesAutoresizingMaskIntoConstraints = false;
    contentView().addSubview(outer);
    ui::LayoutGuide& margins = contentView().layoutMarginsGuide();
    auto bottom = outer->bottomAnchor().constraint(margins.bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        outer->topAnchor().constraint(margins.topAnchor()),
        outer->leadingAnchor().constraint(margins.leadingAnchor()),
        outer->trailingAnchor().constraint(margins.trailingAnchor()),
        bottom,
    });
}

void FlagsCell::configure(const std::set<Flag>& newFlags, bool multiple) {
    flags = newFlags;
    allowMultipleSelection = multiple;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        buttons[index]->setImage(flags.contains(allFlags[index]) ? filledCircle : circle, ui::ControlState::normal);
        // Each flag is on or off: a toggle button, pressed while chosen.
        markToggle(*buttons[index], flags.contains(allFlags[index]));
    }
}

void FlagsCell::buttonAction(ui::Button& button) {
    const auto index = static_cast<std::size_t>(button.tag);
    if (index >= allFlags.size()) return;
    const Flag flag = allFlags[index];
    const bool chosen = !flags.contains(flag);
    if (chosen) flags.insert(flag);
    else flags.erase(flag);
    button.setImage(chosen ? filledCircle : circle, ui::ControlState::normal);
    markToggle(button, chosen);
    if (!allowMultipleSelection) {
        flags = chosen ? std::set<Flag>{flag} : std::set<Flag>{};
        for (const auto& other : buttons) {
            if (other.get() == &button) continue;
            other->setImage(circle, ui::ControlState::normal);
            markToggle(*other, false);
        }
    }
    if (updating) updating(flags);
}

}  // namespace tarn
