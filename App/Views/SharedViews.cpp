#include "App/Views/SharedViews.h"

#include "App/Model/Text.h"

namespace tarn {

SwitchItem::SwitchItem() : toggle(std::make_shared<ui::Switch>()), button(std::make_shared<ui::Button>(ui::ButtonType::system)) {
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{toggle, button});
    stack->axis = ui::LayoutAxis::horizontal;
    stack->spacing = 15;
    customView = stack;
    // The switch has no title beside it: its name says what it turns on and off. The button's name is its title.
    toggle->accessibilityLabel = "Proxy";
    // The controls live inside this item, so their actions cannot outlive it.
    button->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { buttonAction(); }),
                      ui::ControlEvent::touchUpInside);
    toggle->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { switchAction(); }),
                      ui::ControlEvent::valueChanged);
}

void SwitchItem::switchAction() {
    if (switching) switching(toggle->isOn());
}

void SwitchItem::buttonAction() {
    if (tapping) tapping();
}

std::string statusTitle(std::optional<VPNStatus> status) {
    if (!status) return "Not ready";
    switch (*status) {
        case VPNStatus::disconnected: return "Disabled";
        case VPNStatus::connecting:
        case VPNStatus::reasserting: return "Enabling...";
        case VPNStatus::connected: return "Enabled";
        case VPNStatus::disconnecting: return "Disabling...";
        case VPNStatus::invalid: return "Invalid";
    }
    return "Invalid";
}

void SwitchItem::applyStatus(std::optional<VPNStatus> newStatus, const std::string& newSubtitle) {
    ui::ParagraphStyle paragraph{ui::TextAlignment::left, ui::LineBreakMode::byWordWrapping};
    ui::AttributedString title;
    title.append({statusTitle(newStatus), ui::Font::preferredFont(ui::TextStyle::headline), ui::Color::label(), paragraph});
    title.append({"\n", std::nullopt, std::nullopt, std::nullopt});
    title.append({newSubtitle, ui::Font::preferredFont(ui::TextStyle::footnote), ui::Color::secondaryLabel(), paragraph});
    button->setTitleColor(ui::Color::label(), ui::ControlState::normal);
    button->setAttributedTitle(title, ui::ControlState::normal);
    button->titleLabel().numberOfLines = 0;
    button->titleLabel().lineBreakMode = ui::LineBreakMode::byWordWrapping;

    bool on = false, enabled = false;
    if (!newStatus) {
        enabled = true;
    } else if (*newStatus == VPNStatus::disconnected) {
        enabled = true;
    } else if (*newStatus == VPNStatus::connecting) {
        on = true;
    } else if (*newStatus == VPNStatus::connected) {
        on = true;
        enabled = true;
    }
    toggle->setOn(on, true);
    toggle->isEnabled = enabled;
}

TableBackgroundView::TableBackgroundView(std::optional<std::string> image, const std::string& title,
                                         const std::string& message, bool isLoading,
                                         std::optional<std::string> buttonTitle, std::function<void()> action)
    : buttonAction(std::move(action)), stackView_(std::make_shared<ui::StackView>()) {
    stackView_->axis = ui::LayoutAxis::vertical;
    stackView_->alignment = ui::StackAlignment::center;
    stackView_->spacing = 15;
    if (isLoading) {
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::large);
        spinner->startAnimating();
        stackView_->addArrangedSubview(spinner);
        stackView_->setCustomSpacing(30, spinner.get());
    }
    if (image) {
        auto imageView = std::make_shared<ui::ImageView>(ui::Image::named(*image));
        imageView->translatesAutoresizingMaskIntoConstraints = false;
        ui::LayoutConstraint::activate({imageView->widthAnchor().constraint(100), imageView->heightAnchor().constraint(100)});
        stackView_->addArrangedSubview(imageView);
    }
    auto titleLabel = std::make_shared<ui::Label>();
    titleLabel->font = ui::Font::preferredFont(ui::TextStyle::headline);
    titleLabel->textColor = ui::Color::label();
    titleLabel->textAlignment = ui::TextAlignment::center;
    titleLabel->numberOfLines = 0;
    titleLabel->setText(title);
    stackView_->addArrangedSubview(titleLabel);
    auto messageLabel = std::make_shared<ui::Label>();
    messageLabel->font = ui::Font::preferredFont(ui::TextStyle::body);
    messageLabel->textColor = ui::Color::secondaryLabel();
    messageLabel->textAlignment = ui::TextAlignment::center;
    messageLabel->numberOfLines = 0;
    messageLabel->setText(message);
    stackView_->addArrangedSubview(messageLabel);
    if (buttonTitle) {
        ui::ButtonConfiguration configuration = ui::ButtonConfiguration::filled();
        configuration.buttonSize = ui::ButtonConfiguration::Size::medium;
        configuration.cornerStyle = ui::ButtonConfiguration::CornerStyle::capsule;
        configuration.baseBackgroundColor = ui::Color::tint();
        ui::AttributedString attributed;
        attributed.append({*buttonTitle, ui::Font::preferredFont(ui::TextStyle::headline), std::nullopt, std::nullopt});
        configuration.attributedTitle = attributed;
        auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
        button->configuration = configuration;
        ui::Weak<TableBackgroundView> weakSelf(this);
        button->setPrimaryAction(ui::Action::make("", std::nullopt, [weakSelf](ui::Action&) {
            if (TableBackgroundView* self = weakSelf.get(); self && self->buttonAction) self->buttonAction();
        }));
        stackView_->addArrangedSubview(button);
    }
    stackView_->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(stackView_);
    ui::LayoutConstraint::activate({
        stackView_->leadingAnchor().constraint(readableContentGuide().leadingAnchor(), 50),
        stackView_->trailingAnchor().constraint(readableContentGuide().trailingAnchor(), -50),
        stackView_->centerYAnchor().constraint(centerYAnchor()),
    });
}

SeparatorView::SeparatorView(ui::LayoutAxis axisValue, ui::Color colorValue, ui::CGFloat thickness)
    : axis(axisValue), color(colorValue) {
    backgroundColor = color;
    auto length = axis == ui::LayoutAxis::horizontal ? widthAnchor() : heightAnchor();
    addConstraint(length.constraint(thickness));
}

InputView::InputView() : ui::InputView(ui::CGRect::make(0, 0, 0, 44), ui::InputViewStyle::keyboard) {
    ui::Weak<InputView> weakSelf(this);
    button_ = ui::Button::make(ui::ButtonType::system, ui::Action::make("", std::nullopt, [weakSelf](ui::Action&) {
                                   if (InputView* self = weakSelf.get(); self && self->hiding) self->hiding();
                               }));
    ui::ButtonConfiguration configuration = ui::ButtonConfiguration::borderedTinted();
    configuration.image = ui::Image::systemName("keyboard.chevron.compact.down", ui::SymbolConfiguration::withScale(ui::SymbolScale::medium));
    configuration.baseBackgroundColor = ui::Color::secondaryLabel();
    configuration.baseForegroundColor = ui::Color::label();
    configuration.buttonSize = ui::ButtonConfiguration::Size::medium;
    configuration.imagePadding = 5;
    button_->configuration = configuration;
    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{button_, std::make_shared<ui::View>()});
    stack->axis = ui::LayoutAxis::horizontal;
    stack->alignment = ui::StackAlignment::center;
    stack->spacing = 10;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(stack);
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(safeAreaLayoutGuide().topAnchor()),
        stack->bottomAnchor().constraint(safeAreaLayoutGuide().bottomAnchor()),
        stack->leadingAnchor().constraint(safeAreaLayoutGuide().leadingAnchor(), 15),
        stack->trailingAnchor().constraint(safeAreaLayoutGuide().trailingAnchor(), -15),
    });
}

std::shared_ptr<ui::Button> keyboardAccessoryButton(const std::string& title, std::optional<ui::Image> image,
                                                    std::shared_ptr<ui::Action> action) {
    auto button = ui::Button::make(ui::ButtonType::system, std::move(action));
    button->layer.shadowColor = ui::Color::black().withAlphaComponent(0.35);
    button->layer.shadowOffset = {0, 1};
    button->layer.shadowOpacity = 1;
    button->layer.shadowRadius = 0;
    button->layer.masksToBounds = false;
    ui::ButtonConfiguration configuration = ui::ButtonConfiguration::bordered();
    configuration.title = title;
    if (image) configuration.image = image->withConfiguration(ui::SymbolConfiguration::withScale(ui::SymbolScale::small));
    configuration.baseBackgroundColor = ui::Color::named("Keyboard");
    configuration.baseForegroundColor = ui::Color::label();
    configuration.buttonSize = ui::ButtonConfiguration::Size::medium;
    configuration.imagePadding = 5;
    button->configuration = configuration;
    return button;
}

ui::ButtonConfiguration makeButtonConfiguration(std::optional<std::string> title, bool prominent,
                                                ui::TextStyle textStyle) {
    ui::ButtonConfiguration configuration =
        prominent ? ui::ButtonConfiguration::borderedProminent() : ui::ButtonConfiguration::plain();
    configuration.cornerStyle = ui::ButtonConfiguration::CornerStyle::large;
    configuration.buttonSize = ui::ButtonConfiguration::Size::small;
    if (title) configuration.attributedTitle = ui::AttributedString().append({*title, ui::Font::preferredFont(textStyle), {}, {}});
    return configuration;
}

void markToggle(ui::View& button, bool isOn) {
    button.accessibilityTraits = ui::AccessibilityTraits::toggleButton;
    if (isOn) button.accessibilityTraits = button.accessibilityTraits | ui::AccessibilityTraits::selected;
}

InsetButton::InsetButton(ui::CGRect frameValue) : ui::Button(ui::ButtonType::custom) { frame = frameValue; }

bool InsetButton::pointInside(ui::CGPoint point) const { return bounds().insetBy(-inset, -inset).contains(point); }

std::string millisecondsText(double seconds) { return durationMillisecondsText(seconds); }

}  // namespace tarn
