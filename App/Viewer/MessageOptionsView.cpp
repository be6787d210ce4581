#include "App/Viewer/MessageOptionsView.h"

#include "App/Views/SharedViews.h"

namespace tarn {

namespace {

using ui::ButtonConfiguration;

std::shared_ptr<ui::Button> makeButton(ButtonConfiguration configuration) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::system);
    button->configuration = std::move(configuration);
    return button;
}

ButtonConfiguration symbolConfiguration(ButtonConfiguration configuration, const std::string& symbol,
                                        ui::SymbolScale scale) {
    configuration.image = ui::Image::systemName(symbol);
    configuration.preferredSymbolConfigurationForImage = ui::SymbolConfiguration::withScale(scale);
    configuration.buttonSize = ButtonConfiguration::Size::small;
    configuration.imagePadding = 5;
    return configuration;
}

// A borderless symbol button with room on both sides.
ButtonConfiguration borderlessSymbol(const std::string& symbol, ui::CGFloat sideInset) {
    ButtonConfiguration configuration =
        symbolConfiguration(ButtonConfiguration::borderless(), symbol, ui::SymbolScale::large);
    configuration.contentInsets = {0, sideInset, 0, sideInset};
    return configuration;
}

// Send and Close: a capsule with a title and a small symbol.
ButtonConfiguration capsule(const std::string& title, const std::string& symbol) {
    ButtonConfiguration configuration =
        symbolConfiguration(ButtonConfiguration::borderedProminent(), symbol, ui::SymbolScale::small);
    configuration.title = title;
    configuration.cornerStyle = ButtonConfiguration::CornerStyle::capsule;
    return configuration;
}

void holdWidth(ui::View& view, ui::LayoutPriority priority) {
    view.setContentCompressionResistancePriority(priority, ui::LayoutAxis::horizontal);
    view.setContentHuggingPriority(priority, ui::LayoutAxis::horizontal);
}

}  // namespace

MessageOptionsView::MessageOptionsView(Settings& settingsValue)
    : settings(settingsValue),
      textButton(makeButton(ButtonConfiguration::plain())),
      listButton(makeButton(ButtonConfiguration::plain())),
      renderButton(makeButton(ButtonConfiguration::plain())),
      label(std::make_shared<ui::Label>()),
      actionsButton(makeButton(borderlessSymbol("ellipsis.circle", 20))),
      sendButton(makeButton(capsule("Send", "paperplane.fill"))),
      closeButton(makeButton(capsule("Close", "xmark"))),
      backButton(makeButton(borderlessSymbol("chevron.up", 15))),
      nextButton(makeButton(borderlessSymbol("chevron.down", 15))) {
    frame = {};
    applyMode(Message::Mode::text);

    defineAction("textAction", [this](ui::Sender) { selectMode(Message::Mode::text); });
    defineAction("listAction", [this](ui::Sender) { selectMode(Message::Mode::list); });
    defineAction("renderAction", [this](ui::Sender) { selectMode(Message::Mode::render); });
    defineAction("sendAction", [this](ui::Sender) {
        if (sending) sending();
    });
    defineAction("closeAction", [this](ui::Sender) {
        if (closing) closing();
    });
    defineAction("backAction", [this](ui::Sender) {
        if (navigatingBack) navigatingBack();
    });
    defineAction("nextAction", [this](ui::Sender) {
        if (navigatingNext) navigatingNext();
    });
    for (auto& [button, action] : {std::pair{textButton, "textAction"}, std::pair{listButton, "listAction"},
                                   std::pair{renderButton, "renderAction"}}) {
        button->addTarget(this, action, ui::ControlEvent::touchUpInside);
        button->setContentHuggingPriority(ui::layoutPriorityDefaultHigh, ui::LayoutAxis::horizontal);
    }

    label->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    label->textColor = ui::Color::secondaryLabel();
    label->textAlignment = ui::TextAlignment::right;
    holdWidth(*label, ui::layoutPriorityDefaultLow);

    actionsButton->showsMenuAsPrimaryAction = true;
    actionsButton->accessibilityLabel = "More";
    sendButton->addTarget(this, "sendAction", ui::ControlEvent::touchUpInside);
    auto closeConfiguration = *closeButton->configuration;
    closeConfiguration.baseBackgroundColor = ui::Color::systemRed();
    closeButton->configuration = closeConfiguration;
    closeButton->addTarget(this, "closeAction", ui::ControlEvent::touchUpInside);
    backButton->addTarget(this, "backAction", ui::ControlEvent::touchUpInside);
    backButton->accessibilityLabel = "Previous";
    nextButton->addTarget(this, "nextAction", ui::ControlEvent::touchUpInside);
    nextButton->accessibilityLabel = "Next";
    for (const auto& button : {actionsButton, sendButton, closeButton, backButton, nextButton})
        holdWidth(*button, ui::layoutPriorityRequired);

    for (const auto& button : {listButton, renderButton, actionsButton, sendButton, closeButton, backButton, nextButton})
        button->isHidden = true;

    auto stack = std::make_shared<ui::StackView>(std::vector<std::shared_ptr<ui::View>>{
        textButton, listButton, renderButton, label, actionsButton, sendButton, closeButton, backButton, nextButton});
    stack->axis = ui::LayoutAxis::horizontal;
    stack->alignment = ui::StackAlignment::fill;
    stack->spacing = 4;
    stack->translatesAutoresizingMaskIntoConstraints = false;
    addSubview(stack);
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(layoutMarginsGuide().topAnchor()),
        stack->leadingAnchor().constraint(layoutMarginsGuide().leadingAnchor(), 10),
        stack->trailingAnchor().constraint(layoutMarginsGuide().trailingAnchor(), -10),
        stack->bottomAnchor().constraint(layoutMarginsGuide().bottomAnchor()),
    });
}

void MessageOptionsView::update(Message::Mode newMode, bool isListAvailable, std::optional<RenderKind> renderKind) {
    mode = newMode;
    listButton->isHidden = !isListAvailable;
    renderButton->isHidden = !renderKind;
    if (renderKind) renderTitle_ = std::string(title(*renderKind));
    applyMode(mode);
}

void MessageOptionsView::setTitle(std::optional<std::string> title, Buttons buttons) {
    label->setText(title.value_or(""));
    sendButton->isHidden = !buttons.contains(Buttons::send);
    closeButton->isHidden = !buttons.contains(Buttons::close);
    backButton->isHidden = !buttons.contains(Buttons::navigation);
    nextButton->isHidden = !buttons.contains(Buttons::navigation);
}

void MessageOptionsView::applyMode(Message::Mode marked) {
    const auto footnote = ui::TextStyle::footnote;
    textButton->configuration = makeButtonConfiguration("Text", marked == Message::Mode::text, footnote);
    listButton->configuration = makeButtonConfiguration("List", marked == Message::Mode::list, footnote);
    renderButton->configuration = makeButtonConfiguration(renderTitle_, marked == Message::Mode::render, footnote);
    for (const auto& [button, shown] : {std::pair{textButton, Message::Mode::text}, std::pair{listButton, Message::Mode::list},
                                        std::pair{renderButton, Message::Mode::render}}) {
        markToggle(*button, marked == shown);
    }
}

void MessageOptionsView::selectMode(Message::Mode selected) {
    mode = selected;
    applyMode(selected);
    if (changingMode) changingMode(selected);
}

}  // namespace tarn
