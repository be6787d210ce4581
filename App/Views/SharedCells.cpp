#include "App/Views/SharedCells.h"

namespace tarn {

namespace {
using ui::Color;
using ui::Font;
using ui::LayoutAxis;
using ui::TextStyle;

std::shared_ptr<ui::Label> makeLabel(TextStyle style, Color color, ui::TextAlignment alignment,
                                     std::optional<ui::LayoutPriority> priority = std::nullopt) {
    auto label = std::make_shared<ui::Label>();
    label->font = Font::preferredFont(style);
    label->textColor = color;
    label->textAlignment = alignment;
    label->numberOfLines = 1;
    if (priority) {
        label->setContentCompressionResistancePriority(*priority, LayoutAxis::horizontal);
        label->setContentHuggingPriority(*priority, LayoutAxis::horizontal);
    }
    return label;
}

std::shared_ptr<ui::StackView> makeStack(std::vector<std::shared_ptr<ui::View>> views, LayoutAxis axis,
                                         ui::StackDistribution distribution, ui::CGFloat spacing,
                                         ui::StackAlignment alignment = ui::StackAlignment::fill) {
    auto stack = std::make_shared<ui::StackView>(std::move(views));
    stack->axis = axis;
    stack->distribution = distribution;
    stack->alignment = alignment;
    stack->spacing = spacing;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    return stack;
}

// Top, leading and trailing on the margins; the bottom too, but below the required priority.
void pinToMargins(ui::View& content, ui::View& view, ui::CGFloat leadingInset = 0) {
    auto bottom = view.bottomAnchor().constraint(content.layoutMarginsGuide().bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        view.topAnchor().constraint(content.layoutMarginsGuide().topAnchor()),
        view.leadingAnchor().constraint(content.layoutMarginsGuide().leadingAnchor(), leadingInset),
        view.trailingAnchor().constraint(content.layoutMarginsGuide().trailingAnchor()),
        bottom,
    });
}

constexpr ui::TextAlignment left = ui::TextAlignment::left;
constexpr ui::TextAlignment right = ui::TextAlignment::right;
}  // namespace

SymbolLabelsCell::SymbolLabelsCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::standard, std::move(reuseIdentifier)),
      symbol(std::make_shared<ui::ImageView>()),
      leadingTopLabel(makeLabel(TextStyle::body, Color::label(), left, 250)),
      leadingBottomLabel(makeLabel(TextStyle::footnote, Color::secondaryLabel(), left, 250)),
      trailingTopLabel(makeLabel(TextStyle::body, Color::secondaryLabel(), right, 1000)),
      trailingBottomLabel(makeLabel(TextStyle::footnote, Color::secondaryLabel(), right, 1000)),
      topStackView(makeStack({leadingTopLabel, trailingTopLabel}, LayoutAxis::horizontal, ui::StackDistribution::fill, 10)),
      bottomStackView(makeStack({leadingBottomLabel, trailingBottomLabel}, LayoutAxis::horizontal,
                                ui::StackDistribution::fill, 10)) {
    symbol->contentMode = ui::ContentMode::center;
    symbol->setContentCompressionResistancePriority(1000, LayoutAxis::horizontal);
    symbol->setContentHuggingPriority(1000, LayoutAxis::horizontal);
    symbol->translatesAutoresizingMaskIntoConstraints = false;
    auto outer = makeStack({topStackView, bottomStackView}, LayoutAxis::vertical, ui::StackDistribution::equalSpacing, 2);
    contentView().addSubview(symbol);
    contentView().addSubview(outer);
    ui::LayoutGuide& margins = contentView().layoutMarginsGuide();
    auto symbolBottom = symbol->bottomAnchor().constraint(margins.bottomAnchor());
    symbolBottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        symbol->centerXAnchor().constraint(margins.leadingAnchor(), 10),
        symbol->centerYAnchor().constraint(margins.centerYAnchor()),
        symbolBottom,
    });
    pinToMargins(contentView(), *outer, 35);
}

LabelsCell::LabelsCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::standard, std::move(reuseIdentifier)),
      topFirstLabel(makeLabel(TextStyle::body, Color::label(), left, 1000)),
      bottomFirstLabel(makeLabel(TextStyle::footnote, Color::secondaryLabel(), left, 1000)),
      topLastLabel(makeLabel(TextStyle::body, Color::secondaryLabel(), right)),
      bottomLastLabel(makeLabel(TextStyle::footnote, Color::secondaryLabel(), right)) {
    auto top = makeStack({topFirstLabel, topLastLabel}, LayoutAxis::horizontal, ui::StackDistribution::fill, 10,
                         ui::StackAlignment::firstBaseline);
    auto bottom = makeStack({bottomFirstLabel, bottomLastLabel}, LayoutAxis::horizontal, ui::StackDistribution::fill, 10,
                            ui::StackAlignment::firstBaseline);
    auto outer = makeStack({top, bottom}, LayoutAxis::vertical, ui::StackDistribution::equalSpacing, 4);
    contentView().addSubview(outer);
    pinToMargins(contentView(), *outer);
}

MultilineCell::MultilineCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::standard, std::move(reuseIdentifier)),
      leadingLabel(makeLabel(TextStyle::footnote, Color::label(), left, 1000)),
      trailingLabel(makeLabel(TextStyle::footnote, Color::secondaryLabel(), right)) {
    auto stack = makeStack({leadingLabel, trailingLabel}, LayoutAxis::horizontal, ui::StackDistribution::fill, 10,
                           ui::StackAlignment::firstBaseline);
    contentView().addSubview(stack);
    pinToMargins(contentView(), *stack);
}

StepperCell::StepperCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::value1, std::move(reuseIdentifier)), stepper(std::make_shared<ui::Stepper>()) {
    setAccessoryView(stepper);
    // The stepper lives inside the cell, so its action cannot outlive it.
    stepper->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { valueChanged(); }),
                       ui::ControlEvent::valueChanged);
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void StepperCell::configure(int value, int minimum, int maximum) {
    detailTextLabel()->setText(std::to_string(value));
    stepper->value = value;
    stepper->minimumValue = minimum;
    stepper->maximumValue = maximum;
}

void StepperCell::valueChanged() {
    const int value = static_cast<int>(stepper->value);
    detailTextLabel()->setText(std::to_string(value));
    if (changing) changing(value);
}

TextFieldCell::TextFieldCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      label(makeLabel(TextStyle::body, Color::label(), ui::TextAlignment::natural, 750)),
      textField(std::make_shared<ui::TextField>()) {
    label->isHidden = true;
    textField->delegate = this;
    textField->returnKeyType = ui::ReturnKeyType::done;
    textField->clearButtonMode = ui::TextFieldViewMode::whileEditing;
    textField->font = Font::preferredFont(TextStyle::body);
    textField->setContentCompressionResistancePriority(250, LayoutAxis::horizontal);
    textField->setContentHuggingPriority(250, LayoutAxis::horizontal);
    auto stack = makeStack({label, textField}, LayoutAxis::horizontal, ui::StackDistribution::fill, 15);
    contentView().addSubview(stack);
    ui::LayoutGuide& margins = contentView().layoutMarginsGuide();
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(margins.topAnchor()),
        stack->leadingAnchor().constraint(margins.leadingAnchor()),
        stack->trailingAnchor().constraint(margins.trailingAnchor()),
        stack->bottomAnchor().constraint(margins.bottomAnchor()),
    });
    textField->addAction(ui::Action::make("", std::nullopt, [this](ui::Action&) { valueChanged(); }),
                         ui::ControlEvent::allEditingEvents);
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void TextFieldCell::valueChanged() {
    if (updating) updating(textField->text());
}

void TextFieldCell::textFieldDidBeginEditing(ui::TextField&) {
    if (beginningEditing) beginningEditing(textField->text());
}

void TextFieldCell::textFieldDidEndEditing(ui::TextField&) {
    if (endingEditing) endingEditing(textField->text());
}

bool TextFieldCell::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

TextViewCell::TextViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      textView(std::make_shared<ui::TextView>()),
      inputAccessory(std::make_shared<InputView>()) {
    textView->returnKeyType = ui::ReturnKeyType::standard;
    textView->autocorrectionType = ui::TextTriState::no;
    textView->spellCheckingType = ui::TextTriState::no;
    textView->smartDashesType = ui::TextTriState::no;
    textView->smartQuotesType = ui::TextTriState::no;
    textView->smartInsertDeleteType = ui::TextTriState::no;
    textView->autocapitalizationType = ui::TextAutocapitalizationType::none;
    textView->font = ui::FontMetrics(TextStyle::body).scaledFont(Font::monospacedSystemFont(14, ui::FontWeight::regular));
    textView->textContainerInset = {10, 0, 10, 0};
    textView->verticalScrollIndicatorInsets = {10, 0, 10, 0};
    textView->backgroundColor.reset();
    textView->delegate = this;
    textView->translatesAutoresizingMaskIntoConstraints = false;
    contentView().addSubview(textView);
    auto bottom = textView->bottomAnchor().constraint(contentView().bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        textView->topAnchor().constraint(contentView().topAnchor()),
        textView->leadingAnchor().constraint(contentView().layoutMarginsGuide().leadingAnchor()),
        textView->trailingAnchor().constraint(contentView().layoutMarginsGuide().trailingAnchor()),
        textView->heightAnchor().constraint(200),
        bottom,
    });
    ui::Weak<ui::TextView> weakTextView(textView.get());
    inputAccessory->hiding = [weakTextView] {
        if (ui::TextView* view = weakTextView.get()) view->resignFirstResponder();
    };
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void TextViewCell::textViewDidChange(ui::TextView&) {
    if (updating) updating(textView->text);
}

void TextViewCell::textViewDidBeginEditing(ui::TextView&) {
    if (beginningEditing) beginningEditing(textView->text);
}

void TextViewCell::textViewDidEndEditing(ui::TextView&) {
    if (endingEditing) endingEditing(textView->text);
}

void TextViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    layer.borderWidth = 1;
    layer.borderColor = Color::separator();
}

void SelectionCell::setChecked(bool checked) {
    const auto multicolor = ui::SymbolConfiguration::preferringMulticolor();
    imageView()->image = ui::Image::systemName(checked ? "checkmark.circle.fill" : "circle", multicolor);
    imageView()->tintColor = checked ? Color::link() : Color::tertiaryLabel();
    accessibilityTraits = ui::withTrait(accessibilityTraits, ui::AccessibilityTraits::selected, checked);
}

MenuCell::MenuCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::value1, std::move(reuseIdentifier)),
      button(std::make_shared<ui::Button>(ui::ButtonType::system)) {
    button->titleLabel().font = Font::preferredFont(TextStyle::body);
    button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::trailing;
    button->showsMenuAsPrimaryAction = true;
    setAccessoryView(button);
    selectionStyle = ui::TableViewCellSelectionStyle::none;
}

void MenuCell::select(int index, const std::vector<std::string>& options) {
    if (selecting) selecting(index);
    button->setTitle(options.at(static_cast<std::size_t>(index)), ui::ControlState::normal);
    button->accessibilityValue = options.at(static_cast<std::size_t>(index));
    button->sizeToFit();
    if (!button->menu) return;
    std::vector<std::shared_ptr<ui::MenuElement>> children;
    for (std::size_t i = 0; i < button->menu->children.size(); ++i) {
        auto action = std::dynamic_pointer_cast<ui::Action>(button->menu->children[i]);
        if (!action) continue;
        auto copy = action->copy();
        copy->state = static_cast<int>(i) == index ? ui::MenuElementState::on : ui::MenuElementState::off;
        children.push_back(copy);
    }
    auto menu = button->menu->replacingChildren(std::move(children));
    menu->title = "";
    button->menu = menu;
}

LoadingCell::LoadingCell(TableViewCellStyle, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(TableViewCellStyle::standard, std::move(reuseIdentifier)),
      spinner(std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::medium)) {
    spinner->color = Color::secondaryLabel();
    spinner->translatesAutoresizingMaskIntoConstraints = false;
    backgroundColor = Color::clear();
    contentView().backgroundColor = Color::clear();
    contentView().addSubview(spinner);
    ui::LayoutConstraint::activate({
        spinner->centerXAnchor().constraint(contentView().centerXAnchor()),
        spinner->centerYAnchor().constraint(contentView().centerYAnchor()),
    });
}

}  // namespace tarn
