#pragma once
// What a user does and what a user sees, for tests and for the renderer that drives the interface from a browser.
// Controls, tables, alerts and windows have their own `user...` members; these functions cover what spans types.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

namespace ui {

// One line of an open menu as a user reads it.
struct MenuEntry {
    std::string title;
    MenuElementState state = MenuElementState::off;
    bool disabled = false;
    bool destructive = false;
    bool isSubmenu = false;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Opens the menu (resolving deferred elements, dropping hidden ones) and lists its entries; inline submenus show
// their entries in place.
std::vector<MenuEntry> menuEntries(const Menu& menu);
std::vector<std::string> menuTitles(const Menu& menu);
// Opens the menu and follows the titles through submenus (inline ones included) to an action or command and
// performs it (a command's action goes along the responder chain). False when the path leads nowhere or to
// something disabled.
bool chooseMenuPath(const Menu& menu, const std::vector<std::string>& path, Node* sender = nullptr);
// Whether a command is available now: a responder on the chain from the first responder (or the key window's
// visible controller) performs its action; that responder may adjust the command first.
bool isCommandAvailable(Command& command);
// Performs an action or command a user picked in an open menu (a command's action goes along the responder
// chain). False when it is disabled or unavailable, or is not an action or command.
bool performMenuElement(MenuElement& element, Node* sender = nullptr);

// A key pressed on a hardware keyboard: the window's `pressKey`; an Escape nothing took dismisses the topmost
// presented popover, as tapping outside it does. Returns whether anything handled the key.
bool userPressKey(Window& window, const std::string& input, unsigned modifierFlags = 0);

std::vector<std::string> alertActionTitles(const AlertController& alert);

// Swipes a presented sheet down: refused for controllers in modal presentation or when the delegate says no;
// otherwise dismissed (animated) and the delegate told when it is gone. Returns whether the dismissal started.
bool userDismissSheet(ViewController& presented);

// Types into a field or text view (making it first responder first), character by character.
void userType(TextInput& input, const std::string& text);
// Ends editing inside a view (the first responder resigns when it is in it).
void userEndEditing(View& view);

// The texts a user reads inside a view, in order.
std::vector<std::string> visibleTexts(const View& view);

}  // namespace ui
