#include "Platform/UI/Menu.h"

#include "Platform/UI/View.h"

namespace ui {

namespace {
const char* stateName(MenuElementState state) {
    switch (state) {
        case MenuElementState::off: return "off";
        case MenuElementState::on: return "on";
        case MenuElementState::mixed: return "mixed";
    }
    return "off";
}

void encodeAttributes(foundation::Object& p, const MenuElementAttributes& a, MenuElementState state) {
    if (state != MenuElementState::off) p.set("state", stateName(state));
    if (a.disabled) p.set("disabled", true);
    if (a.destructive) p.set("destructive", true);
    if (a.hidden) p.set("hidden", true);
}
}  // namespace

void MenuElement::encodeProperties(foundation::Object& p) const {
    p.set("title", title);
    if (subtitle) p.set("subtitle", *subtitle);
    if (image) p.set("image", image->description());
}

Action::Action(std::string titleValue, std::optional<Image> imageValue, Handler handler) : handler_(std::move(handler)) {
    title = std::move(titleValue);
    image = std::move(imageValue);
}

void Action::performWithSender(Node* senderNode) {
    sender = senderNode;
    auto keepAlive = weak_from_this().lock();
    if (handler_) handler_(*this);
}

std::shared_ptr<Action> Action::copy() const {
    auto action = make(title, image, handler_);
    action->subtitle = subtitle;
    action->identifier = identifier;
    action->discoverabilityTitle = discoverabilityTitle;
    action->attributes = attributes;
    action->state = state;
    return action;
}

void Action::encodeProperties(foundation::Object& p) const {
    MenuElement::encodeProperties(p);
    encodeAttributes(p, attributes, state);
}

Command::Command(std::string titleValue, std::optional<Image> imageValue, Selector actionValue)
    : action(std::move(actionValue)) {
    title = std::move(titleValue);
    image = std::move(imageValue);
}

void Command::encodeProperties(foundation::Object& p) const {
    MenuElement::encodeProperties(p);
    p.set("action", action);
    encodeAttributes(p, attributes, state);
}

KeyCommand::KeyCommand(std::string titleValue, std::optional<Image> imageValue, Selector actionValue,
                       std::string inputValue, unsigned modifiers)
    : Command(std::move(titleValue), std::move(imageValue), std::move(actionValue)),
      input(std::move(inputValue)),
      modifierFlags(modifiers) {}

void KeyCommand::encodeProperties(foundation::Object& p) const {
    Command::encodeProperties(p);
    p.set("input", input);
    p.set("modifierFlags", static_cast<std::int64_t>(modifierFlags));
}

Menu::Menu(std::string titleValue, std::optional<Image> imageValue, std::optional<std::string> identifierValue,
           MenuOptions optionsValue, std::vector<std::shared_ptr<MenuElement>> childrenValue)
    : identifier(std::move(identifierValue)), options(optionsValue), children(std::move(childrenValue)) {
    title = std::move(titleValue);
    image = std::move(imageValue);
}

std::shared_ptr<Menu> Menu::replacingChildren(std::vector<std::shared_ptr<MenuElement>> newChildren) const {
    auto menu = std::make_shared<Menu>(title, image, identifier, options, std::move(newChildren));
    menu->subtitle = subtitle;
    return menu;
}

void Menu::encodeProperties(foundation::Object& p) const {
    MenuElement::encodeProperties(p);
    if (options.displayInline) p.set("displayInline", true);
    if (options.singleSelection) p.set("singleSelection", true);
    if (options.destructive) p.set("destructive", true);
}

std::vector<const Node*> Menu::childNodes() const {
    std::vector<const Node*> nodes;
    for (const auto& child : children) nodes.push_back(child.get());
    return nodes;
}

std::shared_ptr<DeferredMenuElement> DeferredMenuElement::uncached(Provider provider) {
    return std::shared_ptr<DeferredMenuElement>(new DeferredMenuElement(std::move(provider), false));
}

std::shared_ptr<DeferredMenuElement> DeferredMenuElement::cached(Provider provider) {
    return std::shared_ptr<DeferredMenuElement>(new DeferredMenuElement(std::move(provider), true));
}

std::vector<std::shared_ptr<MenuElement>> DeferredMenuElement::resolve() {
    if (cached_ && resolved_) return elements_;
    // The completion may run later; it only fills the element while it still exists.
    Weak<DeferredMenuElement> weakSelf(this);
    provider_([weakSelf](std::vector<std::shared_ptr<MenuElement>> elements) {
        if (DeferredMenuElement* self = weakSelf.get()) {
            self->elements_ = std::move(elements);
            self->resolved_ = true;
        }
    });
    return resolved_ ? elements_ : std::vector<std::shared_ptr<MenuElement>>{};
}

ContextualAction::ContextualAction(ContextualActionStyle styleValue, std::optional<std::string> titleValue,
                                   Handler handler)
    : style(styleValue), title(std::move(titleValue)), handler_(std::move(handler)) {}

void ContextualAction::perform(View& sourceView, std::function<void(bool)> completion) {
    auto keepAlive = weak_from_this().lock();
    if (handler_) handler_(*this, sourceView, std::move(completion));
}

void ContextualAction::encodeProperties(foundation::Object& p) const {
    if (title) p.set("title", *title);
    p.set("style", style == ContextualActionStyle::destructive ? "destructive" : "normal");
    if (image) p.set("image", image->description());
    if (backgroundColor) p.set("backgroundColor", backgroundColor->encoded());
}

std::vector<std::shared_ptr<MenuElement>> visibleElements(const Menu& menu) {
    std::vector<std::shared_ptr<MenuElement>> result;
    for (const auto& child : menu.children) {
        if (auto deferred = std::dynamic_pointer_cast<DeferredMenuElement>(child)) {
            for (auto& element : deferred->resolve()) result.push_back(element);
            continue;
        }
        if (auto action = std::dynamic_pointer_cast<Action>(child); action && action->attributes.hidden) continue;
        if (auto command = std::dynamic_pointer_cast<Command>(child); command && command->attributes.hidden) continue;
        result.push_back(child);
    }
    // Hidden elements delivered by deferred providers are dropped too.
    std::erase_if(result, [](const auto& element) {
        auto action = std::dynamic_pointer_cast<Action>(element);
        return action && action->attributes.hidden;
    });
    return result;
}

}  // namespace ui
