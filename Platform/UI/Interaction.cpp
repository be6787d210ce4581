#include "Platform/UI/Interaction.h"

namespace ui {

bool isCommandAvailable(Command& command) {
    if (command.attributes->disabled) return false;
    Responder* start = firstResponder();
    if (Window* window = Application::shared().keyWindow(); !start && window) start = window->visibleViewController();
    Responder* target = start ? start->targetForAction(command.action, &command) : nullptr;
    if (!target) return false;
    target->validateCommand(command);
    return !command.attributes->disabled;
}

namespace {

void appendEntries(const Menu& menu, std::vector<MenuEntry>& entries) {
    for (const auto& element : visibleElements(menu)) {
        if (auto submenu = std::dynamic_pointer_cast<Menu>(element)) {
            if (submenu->options.displayInline) appendEntries(*submenu, entries);
            else entries.push_back(MenuEntry{submenu->title, MenuElementState::off, false, submenu->options.destructive, true});
        } else if (auto action = std::dynamic_pointer_cast<Action>(element)) {
            entries.push_back(MenuEntry{action->title, action->state, action->attributes->disabled,
                                        action->attributes->destructive, false});
        } else if (auto command = std::dynamic_pointer_cast<Command>(element)) {
            const bool available = isCommandAvailable(*command);
            entries.push_back(MenuEntry{command->title, command->state, !available, command->attributes->destructive, false});
        }
    }
}

std::shared_ptr<MenuElement> findEntry(const Menu& menu, const std::string& title) {
    for (const auto& element : visibleElements(menu)) {
        auto submenu = std::dynamic_pointer_cast<Menu>(element);
        if (submenu && submenu->options.displayInline) {
            if (auto found = findEntry(*submenu, title)) return found;
            continue;
        }
        if (element->title == title) return element;
    }
    return nullptr;
}
}  // namespace

std::vector<MenuEntry> menuEntries(const Menu& menu) {
    std::vector<MenuEntry> entries;
    appendEntries(menu, entries);
    return entries;
}

std::vector<std::string> menuTitles(const Menu& menu) {
    std::vector<std::string> titles;
    for (const MenuEntry& entry : menuEntries(menu)) titles.push_back(entry.title);
    return titles;
}

bool chooseMenuPath(const Menu& menu, const std::vector<std::string>& path, Node* sender) {
    const Menu* current = &menu;
    std::shared_ptr<MenuElement> keep;
    for (std::size_t i = 0; i < path.size(); ++i) {
        keep = findEntry(*current, path[i]);
        if (!keep) return false;
        const bool last = i + 1 == path.size();
        if (auto submenu = std::dynamic_pointer_cast<Menu>(keep)) {
            if (last) return false;
            current = submenu.get();
            continue;
        }
        if (!last) return false;
        return performMenuElement(*keep, sender);
    }
    return false;
}

bool performMenuElement(MenuElement& element, Node* sender) {
    auto keep = element.weak_from_this().lock();
    if (auto* action = dynamic_cast<Action*>(&element)) {
        if (action->attributes->disabled || action->attributes->hidden) return false;
        action->performWithSender(sender);
        return true;
    }
    if (auto* command = dynamic_cast<Command*>(&element)) {
        if (command->attributes->hidden || !isCommandAvailable(*command)) return false;
        return Application::shared().sendAction(command->action, nullptr, command);
    }
    return false;
}

bool userPressKey(Window& window, const std::string& input, unsigned modifierFlags) {
    auto keep = window.weak_from_this().lock();
    if (window.pressKey(input, modifierFlags)) return true;
    if (input != KeyInput::escape || modifierFlags != KeyModifier::none) return false;
    const auto chain = window.presentationChain();
    if (chain.size() < 2 || chain.back()->modalPresentationStyle != ModalPresentationStyle::popover) return false;
    return userDismissSheet(*chain.back());
}

std::vector<std::string> alertActionTitles(const AlertController& alert) {
    std::vector<std::string> titles;
    for (const auto& action : alert.actions()) titles.push_back(action->title.value_or(""));
    return titles;
}

bool userDismissSheet(ViewController& presented) {
    if (!presented.presentingViewController() || presented.isModalInPresentation) return false;
    PresentationController* presentation = presented.presentationController();
    if (!presentation->isDismissableBySwipe()) return false;
    auto* delegate = presentation->delegate.get();
    if (delegate && !delegate->presentationControllerShouldDismiss(*presentation)) return false;
    if (delegate) delegate->presentationControllerWillDismiss(*presentation);
    auto keep = std::static_pointer_cast<ViewController>(presented.shared_from_this());
    presented.dismiss(true, [keep] {
        PresentationController* p = keep->presentationController();
        if (auto* d = p->delegate.get()) d->presentationControllerDidDismiss(*p);
    });
    return true;
}

void userType(TextInput& input, const std::string& text) {
    if (auto* responder = dynamic_cast<Responder*>(&input); responder && !responder->isFirstResponder()) {
        responder->becomeFirstResponder();
    }
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        input.insertText(text.substr(i, length));
        i += length;
    }
}

void userEndEditing(View& view) {
    if (auto* first = dynamic_cast<View*>(firstResponder()); first && first->isDescendant(&view)) {
        first->resignFirstResponder();
    }
}

std::vector<std::string> visibleTexts(const View& view) {
    std::vector<std::string> texts;
    view.collectTexts(texts);
    return texts;
}

}  // namespace ui
