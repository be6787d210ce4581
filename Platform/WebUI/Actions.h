#pragma once
// The page's actions as the interface layer's user actions. Each names its node by identity and what the
// person did ({"node": 42, "do": "tap"}); rows are named by section and row. Menus that open (a button's, a
// bar item's, a row's context menu, the main menu) are answered with their entries, and swipe actions with
// their titles. Menu entries carry the identity of their element: the page opens submenus and chooses entries
// by it, so entries of one title (or a title that changed) are never confused.
//
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Snapshot.h"

namespace webui {

// A menu the page shows, from when it opens until an entry is chosen or it closes: the elements of its open
// levels (the menu, then each submenu opened from the one before), which the page names by identity.
struct ShownMenu {
    struct Deferred {
        std::weak_ptr<ui::DeferredMenuElement> element;
        std::uint64_t deliveries = 0;
        bool loading = false;
    };
    struct Level {
        std::shared_ptr<ui::Menu> menu;
        // The deferred elements the level showed, as they were: a later delivery updates the open level.
        std::vector<Deferred> deferred;
        std::map<NodeID, std::shared_ptr<ui::MenuElement>> elements;
    };
    std::weak_ptr<ui::Node> sender;
    std::vector<Level> levels;
};

// What one page keeps between its actions: the menus it shows, by the handle the page names them with (the
// main menu's is 0).
struct ActionContext {
    ui::Window* window = nullptr;
    std::map<NodeID, ShownMenu> menus;
    // Where the view of the press under way stood in the window when the press began: the page reports the
    // pointer against that place, since what it draws may lag behind the view moving under the press.
    std::map<NodeID, ui::CGPoint> pressOrigins;
};

// Performs one action; the answer to send back (a menu, swipe actions), if it has one. Actions on nodes that
// are gone, or that make no sense for their node, do nothing.
std::optional<foundation::Value> performAction(const foundation::Object& action, const Snapshot& snapshot,
                                               ActionContext& context);

// The open menu levels whose deferred elements delivered (or stopped loading) since the page was sent them:
// each level's entries again, {"type": "menu", "update": true, "handle", "menu", "entries"}.
std::vector<foundation::Value> menuUpdates(ActionContext& context);

}  // namespace webui
