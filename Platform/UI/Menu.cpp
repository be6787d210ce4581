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
    p.set("title", title.get());
    if (subtitle) p.set("subtitle", *subtitle);
    if (image) p.set("image", image->description());
}

Action::Action(std::string titleValue, std::optional<Image> imageValue, Handler handler)
    : MenuElement(std::move(titleValue), std::move(imageValue)), handler_(std::move(handler)) {}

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
    action->selectedImage = selectedImage;
    return action;
}

void Action::encodeProperties(foundation::Object& p) const {
    MenuElement::encodeProperties(p);
    if (auto shown = displayedImage()) p.set("image", shown->description());
    encodeAttributes(p, attributes, state);
}

Command::Command(std::string titleValue, std::optional<Image> imageValue, Selector actionValue)
    : MenuElement(std::move(titleValue), std::move(imageValue)), action(std::move(actionValue)) {}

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
    : MenuElement(std::move(titleValue), std::move(imageValue)),
      identifier(std::move(identifierValue)),
      options(optionsValue),
      children(this, std::move(childrenValue)) {}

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
    loading_ = true;
    const std::uint64_t request = ++requests_;
    provider_([weakSelf, request](std::vector<std::shared_ptr<MenuElement>> elements) {
        if (DeferredMenuElement* self = weakSelf.get()) {
            self->elements_ = std::move(elements);
            self->resolved_ = true;
            if (request == self->requests_) self->loading_ = false;
            ++self->deliveries_;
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
        if (auto action = std::dynamic_pointer_cast<Action>(child); action && action->attributes->hidden) continue;
        if (auto command = std::dynamic_pointer_cast<Command>(child); command && command->attributes->hidden) continue;
        result.push_back(child);
    }
    // Hidden elements delivered by deferred providers are dropped too.
    std::erase_if(result, [](const auto& element) {
        auto action = std::dynamic_pointer_cast<Action>(element);
        return action && action->attributes->hidden;
    });
    return result;
}

}  // namespace ui

namespace ui {

namespace {
std::shared_ptr<Menu> systemMenu(std::string title, const std::string& identifier,
                                 std::vector<std::shared_ptr<MenuElement>> children = {}) {
    return std::make_shared<Menu>(std::move(title), std::nullopt, identifier, MenuOptions{}, std::move(children));
}

// Rebuilds the menus on the way to the one with the identifier, whose parent's children `edit` changes
// (given the parent's children and the position of the found menu). Returns the new tree, or none.
std::shared_ptr<Menu> rewrite(const Menu& menu, const std::string& identifier,
                              const std::function<void(std::vector<std::shared_ptr<MenuElement>>&, std::size_t)>& edit) {
    for (std::size_t i = 0; i < menu.children.size(); ++i) {
        auto child = std::dynamic_pointer_cast<Menu>(menu.children[i]);
        if (!child) continue;
        if (child->identifier == identifier) {
            std::vector<std::shared_ptr<MenuElement>> children = menu.children;
            edit(children, i);
            return menu.replacingChildren(std::move(children));
        }
        if (auto changed = rewrite(*child, identifier, edit)) {
            std::vector<std::shared_ptr<MenuElement>> children = menu.children;
            children[i] = changed;
            return menu.replacingChildren(std::move(children));
        }
    }
    return nullptr;
}
}  // namespace

MenuBuilder MenuBuilder::system(const std::string& applicationName) {
    auto key = [](std::string title, Selector action, std::string input, unsigned modifiers) -> std::shared_ptr<MenuElement> {
        return KeyCommand::make(std::move(title), std::move(action), std::move(input), modifiers);
    };
    const unsigned command = KeyModifier::command;
    auto edit = systemMenu("Edit", MenuIdentifier::edit,
                           {key("Undo", "undo:", "z", command), key("Redo", "redo:", "z", command | KeyModifier::shift),
                            key("Cut", "cut:", "x", command), key("Copy", "copy:", "c", command),
                            key("Paste", "paste:", "v", command), key("Select All", "selectAll:", "a", command)});
    return MenuBuilder(systemMenu("", MenuIdentifier::root,
                                  {systemMenu(applicationName, MenuIdentifier::application),
                                   systemMenu("File", MenuIdentifier::file), edit, systemMenu("View", MenuIdentifier::view),
                                   systemMenu("Window", MenuIdentifier::window), systemMenu("Help", MenuIdentifier::help)}));
}

std::shared_ptr<Menu> MenuBuilder::menu(const std::string& identifier) const {
    std::function<std::shared_ptr<Menu>(const std::shared_ptr<Menu>&)> find = [&](const std::shared_ptr<Menu>& menu) -> std::shared_ptr<Menu> {
        if (menu->identifier == identifier) return menu;
        for (const auto& child : menu->children) {
            if (auto submenu = std::dynamic_pointer_cast<Menu>(child)) {
                if (auto found = find(submenu)) return found;
            }
        }
        return nullptr;
    };
    return find(root_);
}

bool MenuBuilder::insertSiblingBefore(std::shared_ptr<Menu> menu, const std::string& identifier) {
    auto changed = rewrite(*root_, identifier, [&](auto& children, std::size_t i) {
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(i), menu);
    });
    if (changed) root_ = changed;
    return changed != nullptr;
}

bool MenuBuilder::insertSiblingAfter(std::shared_ptr<Menu> menu, const std::string& identifier) {
    auto changed = rewrite(*root_, identifier, [&](auto& children, std::size_t i) {
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(i) + 1, menu);
    });
    if (changed) root_ = changed;
    return changed != nullptr;
}

bool MenuBuilder::insertChildAtStart(std::shared_ptr<MenuElement> element, const std::string& identifier) {
    return insertChild(std::move(element), identifier, true);
}

bool MenuBuilder::insertChildAtEnd(std::shared_ptr<MenuElement> element, const std::string& identifier) {
    return insertChild(std::move(element), identifier, false);
}

bool MenuBuilder::insertChild(std::shared_ptr<MenuElement> element, const std::string& identifier, bool atStart) {
    auto changed = rewrite(*root_, identifier, [&](auto& children, std::size_t i) {
        auto target = std::static_pointer_cast<Menu>(children[i]);
        std::vector<std::shared_ptr<MenuElement>> inner = target->children;
        inner.insert(atStart ? inner.begin() : inner.end(), element);
        children[i] = target->replacingChildren(std::move(inner));
    });
    if (changed) root_ = changed;
    return changed != nullptr;
}

bool MenuBuilder::remove(const std::string& identifier) {
    auto changed = rewrite(*root_, identifier, [](auto& children, std::size_t i) {
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    });
    if (changed) root_ = changed;
    return changed != nullptr;
}

}  // namespace ui
