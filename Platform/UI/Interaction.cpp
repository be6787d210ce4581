#include "Platform/UI/Interaction.h"

namespace ui {

namespace {
// A command is available when a responder along the chain from the first responder (or the key window's
// visible controller) performs its action; that responder may then adjust it.
bool validate(Command& command) {
    if (command.attributes.disabled) return false;
    Responder* start = firstResponder();
    if (Window* window = Application::shared().keyWindow(); !start && window) start = window->visibleViewController();
    Responder* target = start ? start->targetForAction(command.action, &command) : nullptr;
    if (!target) return false;
    target->validateCommand(command);
    return !command.attributes.disabled;
}

void appendEntries(const Menu& menu, std::vector<MenuEntry>& entries) {
    for (const auto& element : visibleElements(menu)) {
        if (auto submenu = std::dynamic_pointer_cast<Menu>(element)) {
            if (submenu->options.displayInline) appendEntries(*submenu, entries);
            else entries.push_back(MenuEntry{submenu->title, MenuElementState::off, false, submenu->options.destructive, true});
        } else if (auto action = std::dynamic_pointer_cast<Action>(element)) {
            entries.push_back(MenuEntry{action->title, action->state, action->attributes.disabled,
                                        action->attributes.destructive, false});
        } else if (auto command = std::dynamic_pointer_cast<Command>(element)) {
            const bool available = validate(*command);
            entries.push_back(MenuEntry{command->title, command->state, !available, command->attributes.destructive, false});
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
        if (auto action = std::dynamic_pointer_cast<Action>(keep)) {
            if (action->attributes.disabled) return false;
            action->performWithSender(sender);
            return true;
        }
        if (auto command = std::dynamic_pointer_cast<Command>(keep)) {
            if (!validate(*command)) return false;
            return Application::shared().sendAction(command->action, nullptr, command.get());
        }
    }
    return false;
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
