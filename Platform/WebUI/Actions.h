#pragma once
// The page's actions as the interface layer's user actions. Each names its node by identity and what the
// person did ({"node": 42, "do": "tap"}); rows are named by section and row. Menus that open (a button's, a
// bar item's, a row's context menu, the main menu) are answered with their entries, and swipe actions with
// their titles; the page then chooses by the titles' path, as a person does.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "Platform/WebUI/Snapshot.h"

namespace webui {

// What one page keeps between its actions: the menus it was shown that are not in the tree (context menus).
struct ActionContext {
    ui::Window* window = nullptr;
    std::map<NodeID, std::shared_ptr<ui::Menu>> openMenus;
};

// Performs one action; the answer to send back (a menu, swipe actions), if it has one. Actions on nodes that
// are gone, or that make no sense for their node, do nothing.
std::optional<foundation::Value> performAction(const foundation::Object& action, const Snapshot& snapshot,
                                               ActionContext& context);

// A menu's entries as the page draws them: {"type": "menu", "handle", "entries": [...]}.
foundation::Value encodeMenu(const ui::Menu& menu, NodeID handle);

}  // namespace webui
