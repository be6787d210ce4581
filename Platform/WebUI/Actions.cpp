#include "Platform/WebUI/Actions.h"

#include <algorithm>

#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/TableView.h"
#include "Platform/WebUI/TextOffsets.h"

namespace webui {

namespace {

std::optional<double> number(const foundation::Object& o, std::string_view key) {
    const foundation::Value* v = o.find(key);
    if (!v) return std::nullopt;
    if (auto* i = v->get<std::int64_t>()) return static_cast<double>(*i);
    if (auto* d = v->get<double>()) return *d;
    return std::nullopt;
}

std::string text(const foundation::Object& o, std::string_view key) {
    const foundation::Value* v = o.find(key);
    const std::string* s = v ? v->get<std::string>() : nullptr;
    return s ? *s : std::string();
}

bool flag(const foundation::Object& o, std::string_view key) {
    const foundation::Value* v = o.find(key);
    const bool* b = v ? v->get<bool>() : nullptr;
    return b && *b;
}

std::vector<std::string> texts(const foundation::Object& o, std::string_view key) {
    std::vector<std::string> result;
    const foundation::Value* v = o.find(key);
    if (const auto* array = v ? v->get<foundation::Array>() : nullptr) {
        for (const auto& item : *array) {
            if (auto* s = item.get<std::string>()) result.push_back(*s);
        }
    }
    return result;
}

std::optional<ui::IndexPath> indexPath(const foundation::Object& o, std::string_view sectionKey = "section",
                                       std::string_view rowKey = "row") {
    auto section = number(o, sectionKey), row = number(o, rowKey);
    if (!section || !row) return std::nullopt;
    return ui::IndexPath{static_cast<int>(*section), static_cast<int>(*row)};
}

ui::CGPoint point(const foundation::Object& o, const ui::View& view) {
    return {number(o, "x").value_or(view.frame.size.width / 2), number(o, "y").value_or(view.frame.size.height / 2)};
}

const char* stateName(ui::MenuElementState state) {
    return state == ui::MenuElementState::on ? "on" : state == ui::MenuElementState::mixed ? "mixed" : "off";
}

foundation::Value menuAnswer(const std::shared_ptr<ui::Menu>& menu, ActionContext& context, const foundation::Object& action) {
    const NodeID handle = menu->identity();
    context.openMenus[handle] = menu;
    foundation::Value answer = encodeMenu(*menu, handle);
    if (auto* object = answer.get<foundation::Object>()) {
        if (auto x = number(action, "x")) object->set("x", *x);
        if (auto y = number(action, "y")) object->set("y", *y);
    }
    return answer;
}

// The menu a node stands for: its own, a button's or bar item's, or one the page was shown.
std::shared_ptr<ui::Menu> menuOf(NodeID id, const Snapshot& snapshot, ActionContext& context) {
    if (id == 0) return ui::Application::shared().mainMenu;
    if (auto found = context.openMenus.find(id); found != context.openMenus.end()) return found->second;
    ui::Node* node = snapshot.node(id);
    if (!node) return nullptr;
    if (auto* button = dynamic_cast<ui::Button*>(node)) return button->menu;
    if (auto* item = dynamic_cast<ui::BarButtonItem*>(node)) return item->menu;
    if (auto* menu = dynamic_cast<ui::Menu*>(node)) return std::static_pointer_cast<ui::Menu>(menu->shared_from_this());
    return nullptr;
}

// Follows titles into submenus (inline ones included, as a person reads them).
std::shared_ptr<ui::Menu> submenu(std::shared_ptr<ui::Menu> menu, const std::vector<std::string>& path) {
    for (const std::string& title : path) {
        std::shared_ptr<ui::Menu> next;
        std::function<void(const ui::Menu&)> search = [&](const ui::Menu& m) {
            for (const auto& element : ui::visibleElements(m)) {
                auto child = std::dynamic_pointer_cast<ui::Menu>(element);
                if (!child) continue;
                if (child->options.displayInline) search(*child);
                else if (!next && child->title == title) next = child;
            }
        };
        search(*menu);
        if (!next) return nullptr;
        menu = next;
    }
    return menu;
}

foundation::Value swipeAnswer(const std::optional<ui::SwipeActionsConfiguration>& configuration, NodeID table,
                              const ui::IndexPath& ip, bool leading) {
    foundation::Array actions;
    if (configuration) {
        for (const auto& action : configuration->actions) {
            foundation::Object entry{{"title", action->title.value_or("")},
                                     {"style", action->style == ui::ContextualActionStyle::destructive ? "destructive" : "normal"}};
            if (action->backgroundColor) entry.set("color", action->backgroundColor->encoded());
            if (action->image) entry.set("image", action->image->description());
            actions.emplace_back(std::move(entry));
        }
    }
    return foundation::Object{{"type", "swipe"},
                              {"node", static_cast<std::int64_t>(table)},
                              {"section", ip.section},
                              {"row", ip.row},
                              {"leading", leading},
                              {"full", configuration && configuration->performsFirstActionWithFullSwipe},
                              {"actions", std::move(actions)}};
}

std::optional<foundation::Value> tableAction(ui::TableView& table, const std::string& what, const foundation::Object& a,
                                             const Snapshot& snapshot, ActionContext& context) {
    auto ip = indexPath(a);
    if (!ip) return std::nullopt;
    if (what == "row") table.userTapRow(*ip);
    else if (what == "focusRow") table.userFocusRow(*ip);
    else if (what == "rowMenu") {
        if (auto menu = table.userOpenContextMenu(*ip)) return menuAnswer(menu, context, a);
    } else if (what == "swipe") {
        return swipeAnswer(table.userSwipeRow(*ip, flag(a, "leading")), table.identity(), *ip, flag(a, "leading"));
    } else if (what == "swipeAction") {
        table.userPerformSwipeAction(*ip, flag(a, "leading"), text(a, "title"));
    } else if (what == "fullSwipe") {
        table.userFullSwipeRow(*ip, flag(a, "leading"));
    } else if (what == "editingControl") {
        table.userTapEditingControl(*ip);
    } else if (what == "accessory") {
        table.userTapAccessoryButton(*ip);
    } else if (what == "moveRow") {
        if (auto to = indexPath(a, "toSection", "toRow")) table.userMoveRow(*ip, *to);
    } else if (what == "dragRow") {
        const auto items = table.userBeginDrag(*ip);
        if (items.empty()) return std::nullopt;
        ui::Node* target = snapshot.node(static_cast<NodeID>(number(a, "target").value_or(0)));
        auto destination = indexPath(a, "toSection", "toRow");
        if (auto* other = dynamic_cast<ui::TableView*>(target)) other->userDrop(items, destination);
        else if (auto* collection = dynamic_cast<ui::CollectionView*>(target)) collection->userDropItems(destination, items);
    }
    return std::nullopt;
}

std::optional<foundation::Value> collectionAction(ui::CollectionView& list, const std::string& what, const foundation::Object& a) {
    auto ip = indexPath(a);
    if (!ip) return std::nullopt;
    if (what == "row") list.userTapItem(*ip);
    else if (what == "outline") list.userTapOutlineDisclosure(*ip);
    else if (what == "swipe") {
        return swipeAnswer(list.userSwipeItem(*ip, flag(a, "leading")), list.identity(), *ip, flag(a, "leading"));
    } else if (what == "swipeAction") {
        list.userPerformSwipeAction(*ip, flag(a, "leading"), text(a, "title"));
    }
    return std::nullopt;
}

// Edits of a text: the page reports which part (in its own units) it replaced with what, as typing does.
void textAction(ui::TextInput& input, ui::Responder& responder, const std::string& what, const foundation::Object& a) {
    auto current = [&]() -> std::pair<std::string, bool> {
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) return {field->text().value_or(""), field->isSecureTextEntry};
        if (auto* view = dynamic_cast<ui::TextView*>(&input)) return {view->text, view->isSecureTextEntry};
        return {std::string(), false};
    };
    if (what == "focus") {
        responder.becomeFirstResponder();
        return;
    }
    if (what == "blur") {
        responder.resignFirstResponder();
        return;
    }
    if (!responder.isFirstResponder() && !responder.becomeFirstResponder()) return;
    auto range = [&]() -> std::optional<ui::TextRange> {
        auto start = number(a, "start"), end = number(a, "end");
        if (!start || !end || *start < 0 || *end < *start) return std::nullopt;
        const auto [value, secure] = current();
        const std::size_t from = byteOffset(value, static_cast<std::size_t>(*start), secure);
        const std::size_t to = byteOffset(value, static_cast<std::size_t>(*end), secure);
        return ui::TextRange{from, to - from};
    };
    if (what == "select") {
        if (auto r = range()) input.setSelectedRange(*r);
    } else if (what == "edit") {
        if (auto r = range()) input.setSelectedRange(*r);
        const std::string inserted = text(a, "text");
        if (!inserted.empty()) input.insertText(inserted);
        else if (input.selectedRange().length > 0) input.deleteBackward();
    } else if (what == "return") {
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) field->userPressReturn();
        else input.insertText("\n");
    } else if (what == "clear") {
        if (auto* field = dynamic_cast<ui::TextField*>(&input)) field->userClear();
    }
}

}  // namespace

foundation::Value encodeMenu(const ui::Menu& menu, NodeID handle) {
    foundation::Array entries;
    for (const ui::MenuEntry& entry : ui::menuEntries(menu)) {
        foundation::Object e{{"title", entry.title}};
        if (entry.state != ui::MenuElementState::off) e.set("state", stateName(entry.state));
        if (entry.disabled) e.set("disabled", true);
        if (entry.destructive) e.set("destructive", true);
        if (entry.isSubmenu) e.set("submenu", true);
        entries.emplace_back(std::move(e));
    }
    return foundation::Object{{"type", "menu"},
                              {"handle", static_cast<std::int64_t>(handle)},
                              {"title", menu.title},
                              {"entries", std::move(entries)}};
}

std::optional<foundation::Value> performAction(const foundation::Object& a, const Snapshot& snapshot, ActionContext& context) {
    const std::string what = text(a, "do");
    const NodeID id = static_cast<NodeID>(number(a, "node").value_or(0));

    // Menus: opening one answers its entries; choosing follows the path from the menu the page was shown.
    if (what == "openMenu" || what == "chooseMenu") {
        auto menu = menuOf(id, snapshot, context);
        if (!menu) return std::nullopt;
        const auto path = texts(a, "path");
        if (what == "chooseMenu") {
            ui::Node* sender = snapshot.node(id);
            ui::chooseMenuPath(*menu, path, sender);
            context.openMenus.clear();
            return std::nullopt;
        }
        auto shown = submenu(menu, path);
        if (!shown) return std::nullopt;
        foundation::Value answer = encodeMenu(*shown, id);
        if (auto* object = answer.get<foundation::Object>()) {
            foundation::Array prefix;
            for (const auto& title : path) prefix.emplace_back(title);
            object->set("path", std::move(prefix));
            if (auto x = number(a, "x")) object->set("x", *x);
            if (auto y = number(a, "y")) object->set("y", *y);
        }
        return answer;
    }
    if (what == "closeMenu") {
        context.openMenus.erase(id);
        return std::nullopt;
    }
    if (what == "key") {
        if (context.window) context.window->pressKey(text(a, "input"), static_cast<unsigned>(number(a, "modifiers").value_or(0)));
        return std::nullopt;
    }

    ui::Node* node = snapshot.node(id);
    if (!node) return std::nullopt;
    auto keepAlive = node->weak_from_this().lock();

    // Scrolling, and the size the page draws a scroll view at: its viewport, so tables display the rows on the
    // page.
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(node); scroll && (what == "scroll" || what == "viewport")) {
        if (what == "scroll") {
            scroll->userScroll({number(a, "x").value_or(0), number(a, "y").value_or(0)});
            return std::nullopt;
        }
        const double width = number(a, "width").value_or(0), height = number(a, "height").value_or(0);
        if (width > 0 && height > 0 && width < 100000 && height < 100000) scroll->setRenderedSize(ui::CGSize{width, height});
        return std::nullopt;
    }

    if (auto* table = dynamic_cast<ui::TableView*>(node)) return tableAction(*table, what, a, snapshot, context);
    if (auto* list = dynamic_cast<ui::CollectionView*>(node)) return collectionAction(*list, what, a);
    if (auto* field = dynamic_cast<ui::TextField*>(node)) {
        textAction(*field, *field, what == "tap" ? "focus" : what, a);
        return std::nullopt;
    }
    if (auto* textView = dynamic_cast<ui::TextView*>(node)) {
        textAction(*textView, *textView, what, a);
        return std::nullopt;
    }
    if (auto* button = dynamic_cast<ui::Button*>(node)) {
        std::shared_ptr<ui::Menu> menu;
        if (what == "tap") menu = button->userTap();
        else if (what == "longPress" && button->menu && button->isEnabled) menu = button->menu;
        if (menu) return menuAnswer(menu, context, a);
        return std::nullopt;
    }
    if (auto* toggle = dynamic_cast<ui::Switch*>(node)) {
        if (what == "toggle" || what == "tap") toggle->userToggle();
        return std::nullopt;
    }
    if (auto* stepper = dynamic_cast<ui::Stepper*>(node)) {
        if (what == "increment") stepper->userIncrement();
        else if (what == "decrement") stepper->userDecrement();
        return std::nullopt;
    }
    if (auto* item = dynamic_cast<ui::BarButtonItem*>(node)) {
        auto menu = what == "longPress" ? item->userLongPress() : item->userTap();
        if (menu) return menuAnswer(menu, context, a);
        return std::nullopt;
    }
    if (auto* alert = dynamic_cast<ui::AlertController*>(node)) {
        if (what == "alertAction") alert->userTapAction(text(a, "title"));
        return std::nullopt;
    }
    if (auto* sheet = dynamic_cast<ui::ActivityViewController*>(node)) {
        if (what == "activity") sheet->userChooseActivity(text(a, "title"));
        else if (what == "dismiss") sheet->userComplete(std::nullopt, false);
        return std::nullopt;
    }
    if (auto* launch = dynamic_cast<documents::DocumentViewController*>(node); launch && what == "launchAction") {
        launch->userTapLaunchAction(text(a, "title"));
        return std::nullopt;
    }
    if (auto* browser = dynamic_cast<documents::DocumentBrowserViewController*>(node)) {
        if (what == "createDocument") browser->userTapCreateDocument();
        else if (what == "pickDocuments") browser->userPickDocuments(texts(a, "names"));
        return std::nullopt;
    }
    if (auto* navigation = dynamic_cast<ui::NavigationController*>(node); navigation && what == "back") {
        navigation->popViewController(true);
        return std::nullopt;
    }
    if (auto* tabs = dynamic_cast<ui::TabBarController*>(node); tabs && what == "tab") {
        tabs->userSelectTab(static_cast<std::size_t>(number(a, "index").value_or(0)));
        return std::nullopt;
    }
    if (auto* controller = dynamic_cast<ui::ViewController*>(node)) {
        if (what == "dismiss") ui::userDismissSheet(*controller);
        else if (what == "detent") {
            if (auto* sheet = controller->sheetPresentationController()) {
                sheet->userSelectDetent(text(a, "detent") == "medium" ? ui::SheetPresentationController::Detent::medium
                                                                      : ui::SheetPresentationController::Detent::large);
            }
        }
        return std::nullopt;
    }
    if (auto* view = dynamic_cast<ui::View*>(node)) {
        if (what == "tap") ui::userTap(*view, point(a, *view));
        else if (what == "longPress") ui::userLongPress(*view, point(a, *view));
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace webui
