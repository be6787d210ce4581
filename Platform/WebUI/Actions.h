#pragma once
// The page's actions as the interface layer's user actions. Each names its node by identity and what the
// person did ({"node": 42, "do": "tap"}), one kind of a fixed list with fields of their own; rows are named by
// their item beside their section and row. Menus that open (a button's, a
// bar item's, a row's context menu, the main menu) are answered with their entries, and swipe actions with
// their titles. Menu entries carry the identity of their element: the page opens submenus and chooses entries
// by it, so entries of one title (or a title that changed) are never confused.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/ViewController.h"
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

// The page's actions by kind, each with its fields as the page sends them ({"node": 42, "do": "tap", "x": 3}),
// typed. `decodeAction` is the one place that reads them; a message it cannot read is refused with the reason.
namespace page {

// Where in its view the pointer was, when the page says (else the view's middle).
struct At {
    std::optional<double> x, y;
};
// A row as the page drew it: its item (the key the table keeps for it) and its place in that frame.
struct Row {
    std::optional<std::uint64_t> item;
    std::optional<ui::IndexPath> place;
};
// A part of a text in the page's units (UTF-16).
struct Range {
    std::size_t start = 0, end = 0;
};

// Menus, by the handle the page names them with (a node, a menu, 0 for the main menu).
struct OpenMenu { std::optional<NodeID> menu; At at; };
struct ChooseMenu { NodeID item = 0; };
struct CloseMenu {};
// A key pressed in the window.
struct Key { std::string input; unsigned modifiers = 0; };
// Scroll views: the person's scrolling, the size the page draws one at, the blocks of a large text it draws.
struct Scroll { ui::CGPoint offset; };
struct Viewport { ui::CGSize size; };
struct ShowBlocks { std::int64_t text = 0; std::size_t from = 0, to = 0; };
// Views and controls.
struct Tap { At at; };
struct LongPress { At at; };
struct Press { ui::PressPhase phase = ui::PressPhase::began; At at; };
struct Adjust { bool up = false; };
struct Toggle {};
struct Increment {};
struct Decrement {};
// Text: the focus, the selection, edits (a part replaced by a text), Return, the clear button.
struct Focus {};
struct Blur {};
struct Select { Range range; };
struct Copy { Range range; };
struct Edit { std::optional<Range> range; std::string text; };
struct Return {};
struct Clear {};
// Controllers.
struct AlertAction { std::string title; };
struct Activity { std::string title; };
struct Dismiss {};
struct LaunchAction { std::string title; };
struct Back {};
struct SelectTab { std::size_t index = 0; };
struct SelectDetent { ui::SheetPresentationController::Detent detent = ui::SheetPresentationController::Detent::large; };
struct CreateDocument {};
struct PickDocuments { std::vector<std::string> names; };
struct DocumentMenu { std::string name; At at; };
struct RenameDocument { std::string name; };
struct DeleteDocument { std::string name; };
// Tables and collection views.
struct TapBackground {};
struct FocusTable {};
struct LeaveFocus {};
struct ClickRow { Row row; bool toggle = false, extend = false; };
struct FocusRow { Row row; };
struct RowMenu { Row row; At at; };
struct Swipe { Row row; bool leading = false; };
struct SwipeAction { Row row; bool leading = false; std::string title; };
struct FullSwipe { Row row; bool leading = false; };
struct EditingControl { Row row; };
struct DeleteConfirmation { Row row; };
struct Accessory { Row row; };
struct MoveRow { Row row; Row to; };
// Dropped where the page names a row of the target, else at its end.
struct DragRow { Row row; NodeID target = 0; std::optional<Row> to; };
struct Outline { Row row; };

using Kind = std::variant<OpenMenu, ChooseMenu, CloseMenu, Key, Scroll, Viewport, ShowBlocks, Tap, LongPress, Press, Adjust,
                          Toggle, Increment, Decrement, Focus, Blur, Select, Copy, Edit, Return, Clear, AlertAction,
                          Activity, Dismiss, LaunchAction, Back, SelectTab, SelectDetent, CreateDocument, PickDocuments,
                          DocumentMenu, RenameDocument, DeleteDocument, TapBackground, FocusTable, LeaveFocus, ClickRow,
                          FocusRow, RowMenu, Swipe, SwipeAction, FullSwipe, EditingControl, DeleteConfirmation,
                          Accessory, MoveRow, DragRow, Outline>;

// The name the page sends a kind by ("tap", "row", ...).
std::string_view nameOf(const Kind& kind);
// Every name the page may send, in the order of `Kind`.
std::vector<std::string_view> kindNames();

}  // namespace page

// One action as the page sent it: the node it names and its kind, or why it could not be read.
struct DecodedAction {
    NodeID node = 0;
    std::string name;
    std::optional<page::Kind> kind;
    std::string error;
};
DecodedAction decodeAction(const foundation::Object& action);

// What one page keeps between its actions: the menus it shows, by the handle the page names them with (the
// main menu's is 0).
struct ActionContext {
    ui::Window* window = nullptr;
    std::map<NodeID, ShownMenu> menus;
    // Where the view of the press under way stood in the window when the press began: the page reports the
    // pointer against that place, since what it draws may lag behind the view moving under the press.
    std::map<NodeID, ui::CGPoint> pressOrigins;
    // Where an action the app could not perform is told, one line each (standard error when unset). A line
    // already told is not told again: a page that repeats a refused action says nothing new.
    std::function<void(const std::string&)> log;
    std::set<std::string> told;
};

// Performs one action; the answer to send back (a menu, swipe actions), if it has one. An action the app
// cannot perform (one it cannot read, on a node that is gone or lies behind a modal presentation, one its node
// does not take, on a row whose item is gone, on a menu entry not shown) does nothing and is logged with why.
std::optional<foundation::Value> performAction(const foundation::Object& action, const Snapshot& snapshot,
                                               ActionContext& context);

// The open menu levels whose deferred elements delivered (or stopped loading) since the page was sent them:
// each level's entries again, {"type": "menu", "update": true, "handle", "menu", "entries"}.
std::vector<foundation::Value> menuUpdates(ActionContext& context);

}  // namespace webui
