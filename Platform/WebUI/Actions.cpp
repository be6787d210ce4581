#include "Platform/WebUI/Actions.h"

#include <algorithm>

#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/UI/ViewAccessibility.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Modality.h"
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

// ---- Menus

bool isHidden(const ui::MenuElement& element) {
    if (auto* action = dynamic_cast<const ui::Action*>(&element)) return action->attributes.hidden;
    if (auto* command = dynamic_cast<const ui::Command*>(&element)) return command->attributes.hidden;
    return false;
}

// The entries of one level of an open menu as a person reads them: inline groups in place, set apart by
// separators and headed by their titles; deferred elements as delivered, or a placeholder while loading.
// Encoding again for an update reads what deferred elements delivered since, without asking their providers.
class LevelEncoder {
public:
    LevelEncoder(ShownMenu::Level& level, const ShownMenu::Level* previous) : level_(level), previous_(previous) {}

    foundation::Array encode() {
        elements(*level_.menu);
        return std::move(entries_);
    }

private:
    void push(foundation::Object entry) {
        if (separate_ && !entries_.empty()) entries_.emplace_back(foundation::Object{{"separator", true}});
        separate_ = false;
        entries_.emplace_back(std::move(entry));
    }

    void elements(const ui::Menu& menu) {
        for (const auto& child : menu.children) {
            if (auto deferred = std::dynamic_pointer_cast<ui::DeferredMenuElement>(child)) deferredElements(deferred);
            else element(child);
        }
    }

    void deferredElements(const std::shared_ptr<ui::DeferredMenuElement>& deferred) {
        const bool known = previous_ && std::any_of(previous_->deferred.begin(), previous_->deferred.end(), [&](const auto& d) {
                               return d.element.lock() == deferred;
                           });
        std::vector<std::shared_ptr<ui::MenuElement>> delivered = known ? deferred->delivered() : deferred->resolve();
        level_.deferred.push_back({deferred, deferred->deliveries(), deferred->isLoading()});
        // An uncached provider still at work: what it delivered for an earlier opening is not shown.
        if (deferred->isLoading()) {
            push(foundation::Object{{"loading", true}, {"title", "Loading…"}});
            return;
        }
        for (const auto& element : delivered) {
            if (auto nested = std::dynamic_pointer_cast<ui::DeferredMenuElement>(element)) deferredElements(nested);
            else this->element(element);
        }
    }

    foundation::Object base(const std::shared_ptr<ui::MenuElement>& element, const std::optional<ui::Image>& image) {
        level_.elements[element->identity()] = element;
        foundation::Object entry{{"id", static_cast<std::int64_t>(element->identity())}, {"title", element->title}};
        if (element->subtitle) entry.set("subtitle", *element->subtitle);
        if (image) entry.set("image", image->description());
        return entry;
    }

    void element(const std::shared_ptr<ui::MenuElement>& element) {
        if (!element || isHidden(*element)) return;
        if (auto menu = std::dynamic_pointer_cast<ui::Menu>(element)) {
            if (menu->options.displayInline) {
                separate_ = true;
                const std::size_t before = entries_.size();
                if (!menu->title.empty()) push(foundation::Object{{"header", menu->title}});
                const std::size_t headed = entries_.size();
                elements(*menu);
                // A group left without entries shows no header either.
                if (entries_.size() == headed && headed > before) entries_.resize(before);
                separate_ = true;
                return;
            }
            foundation::Object entry = base(element, menu->image);
            entry.set("submenu", true);
            if (menu->children.empty()) entry.set("empty", true);
            if (menu->options.destructive) entry.set("destructive", true);
            push(std::move(entry));
            return;
        }
        if (auto action = std::dynamic_pointer_cast<ui::Action>(element)) {
            foundation::Object entry = base(element, action->displayedImage());
            if (action->state != ui::MenuElementState::off) entry.set("state", stateName(action->state));
            if (action->attributes.disabled) entry.set("disabled", true);
            if (action->attributes.destructive) entry.set("destructive", true);
            push(std::move(entry));
            return;
        }
        if (auto command = std::dynamic_pointer_cast<ui::Command>(element)) {
            foundation::Object entry = base(element, command->image);
            if (command->state != ui::MenuElementState::off) entry.set("state", stateName(command->state));
            if (!ui::isCommandAvailable(*command)) entry.set("disabled", true);
            if (command->attributes.destructive) entry.set("destructive", true);
            if (auto key = std::dynamic_pointer_cast<ui::KeyCommand>(command)) {
                entry.set("key", foundation::Object{{"input", key->input},
                                                    {"modifiers", static_cast<std::int64_t>(key->modifierFlags)}});
            }
            push(std::move(entry));
        }
    }

    ShownMenu::Level& level_;
    const ShownMenu::Level* previous_;
    foundation::Array entries_;
    bool separate_ = false;
};

foundation::Value levelAnswer(NodeID handle, ShownMenu::Level& level, const ShownMenu::Level* previous) {
    foundation::Array entries = LevelEncoder(level, previous).encode();
    return foundation::Object{{"type", "menu"},
                              {"handle", static_cast<std::int64_t>(handle)},
                              {"menu", static_cast<std::int64_t>(level.menu->identity())},
                              {"title", level.menu->title},
                              {"entries", std::move(entries)}};
}

void placeAnswer(foundation::Value& answer, const foundation::Object& action) {
    if (auto* object = answer.get<foundation::Object>()) {
        if (auto x = number(action, "x")) object->set("x", *x);
        if (auto y = number(action, "y")) object->set("y", *y);
    }
}

// A menu that opens afresh under a handle (a button's, a bar item's, a row's context menu, a top-level menu of
// the main menu); the menus the page showed under that handle before are closed.
foundation::Value openMenu(std::shared_ptr<ui::Menu> menu, NodeID handle, ui::Node* sender, ActionContext& context,
                           const foundation::Object& action) {
    ShownMenu shown;
    if (sender) shown.sender = sender->weak_from_this();
    shown.levels.push_back(ShownMenu::Level{std::move(menu), {}, {}});
    foundation::Value answer = levelAnswer(handle, shown.levels.back(), nullptr);
    placeAnswer(answer, action);
    context.menus[handle] = std::move(shown);
    return answer;
}

foundation::Value menuAnswer(const std::shared_ptr<ui::Menu>& menu, ActionContext& context, const foundation::Object& action,
                             ui::Node* sender = nullptr) {
    return openMenu(menu, menu->identity(), sender, context, action);
}

// The menu a node stands for: a button's or bar item's, or a menu in the tree.
std::shared_ptr<ui::Menu> menuOf(ui::Node* node) {
    if (auto* button = dynamic_cast<ui::Button*>(node)) return button->menu;
    if (auto* item = dynamic_cast<ui::BarButtonItem*>(node)) return item->menu;
    if (auto* menu = dynamic_cast<ui::Menu*>(node)) return std::static_pointer_cast<ui::Menu>(menu->shared_from_this());
    return nullptr;
}

// An element the page was shown under a handle, and the level it is on.
std::pair<std::shared_ptr<ui::MenuElement>, std::size_t> shownElement(const ShownMenu& shown, NodeID id) {
    for (std::size_t k = 0; k < shown.levels.size(); ++k) {
        if (auto found = shown.levels[k].elements.find(id); found != shown.levels[k].elements.end()) return {found->second, k};
    }
    return {nullptr, 0};
}

std::optional<foundation::Value> menuAction(const std::string& what, NodeID handle, const foundation::Object& a,
                                            const Snapshot& snapshot, ActionContext& context) {
    const auto id = number(a, "menu");
    auto shown = context.menus.find(handle);
    if (what == "closeMenu") {
        if (shown != context.menus.end()) context.menus.erase(shown);
        return std::nullopt;
    }
    if (what == "chooseMenu") {
        if (shown == context.menus.end()) return std::nullopt;
        auto element = shownElement(shown->second, static_cast<NodeID>(number(a, "item").value_or(0))).first;
        if (!element) return std::nullopt;
        auto sender = shown->second.sender.lock();
        // Choosing closes the menu, whatever the element does.
        context.menus.erase(shown);
        ui::performMenuElement(*element, sender.get());
        return std::nullopt;
    }
    // A submenu of a menu the page shows opens as the level after the one it is on.
    if (id && shown != context.menus.end()) {
        auto [element, level] = shownElement(shown->second, static_cast<NodeID>(*id));
        if (auto submenu = std::dynamic_pointer_cast<ui::Menu>(element)) {
            auto& levels = shown->second.levels;
            levels.resize(level + 1);
            levels.push_back(ShownMenu::Level{submenu, {}, {}});
            foundation::Value answer = levelAnswer(handle, levels.back(), nullptr);
            placeAnswer(answer, a);
            return answer;
        }
    }
    if (handle == 0) {
        auto root = ui::Application::shared().mainMenu;
        if (!root) return std::nullopt;
        // The menu bar: the top-level menus, each opened by its identity.
        if (!id) {
            ShownMenu::Level level{root, {}, {}};
            return levelAnswer(0, level, nullptr);
        }
        for (const auto& child : root->children) {
            auto menu = std::dynamic_pointer_cast<ui::Menu>(child);
            if (menu && menu->identity() == static_cast<NodeID>(*id)) return openMenu(menu, 0, nullptr, context, a);
        }
        return std::nullopt;
    }
    ui::Node* node = snapshot.node(handle);
    auto menu = menuOf(node);
    if (!menu || (id && menu->identity() != static_cast<NodeID>(*id))) return std::nullopt;
    return openMenu(menu, handle, node, context, a);
}

// Where the row of an item the page names (`key`) is now; none for a name that is not a row's.
std::optional<ui::IndexPath> rowOfItem(ui::TableView& table, const foundation::Object& a, std::string_view key) {
    const auto item = number(a, key);
    if (!item || !(*item >= 0 && *item < 9007199254740992.0)) return std::nullopt;
    return table.indexPathForRowKey(static_cast<std::uint64_t>(*item));
}

// The row the page drew where the person acted: the item it showed (`item`), found where it is now (rows may
// have come and gone above it since that frame), and given a cell when it has moved beyond the rows displayed.
// None when that item is gone: its neighbour is never taken for it. A page that names no item acts by place.
std::optional<ui::IndexPath> drawnRow(ui::TableView& table, const foundation::Object& a) {
    const auto ip = a.contains("item") ? rowOfItem(table, a, "item") : indexPath(a);
    if (!ip || !table.displayRowForUserAction(*ip)) return std::nullopt;
    return ip;
}

foundation::Value swipeAnswer(const std::optional<ui::SwipeActionsConfiguration>& configuration, NodeID table,
                              const ui::IndexPath& ip, bool leading, std::optional<double> item = std::nullopt) {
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
    foundation::Value answer = foundation::Object{{"type", "swipe"},
                              {"node", static_cast<std::int64_t>(table)},
                              {"section", ip.section},
                              {"row", ip.row},
                              {"leading", leading},
                              {"full", configuration && configuration->performsFirstActionWithFullSwipe},
                              {"actions", std::move(actions)}};
    if (item) answer.get<foundation::Object>()->set("item", static_cast<std::int64_t>(*item));
    return answer;
}

// The keyboard entering a table (Tab onto it, or onto one of its rows): the focus goes to the row, the selection
// stays as the person left it.
void enterTable(ui::TableView& table, std::optional<ui::IndexPath> at) {
    if (!at) at = table.focusEntry();
    if (!at) return;
    const bool follows = table.selectionFollowsFocus;
    table.selectionFollowsFocus = false;
    table.userFocusRow(*at);
    table.selectionFollowsFocus = follows;
}

std::optional<foundation::Value> tableAction(ui::TableView& table, const std::string& what, const foundation::Object& a,
                                             const Snapshot& snapshot, ActionContext& context) {
    if (what == "tapBackground") {
        table.userTapBackground();
        return std::nullopt;
    }
    // The page's focus entering the table itself (a Tab onto it) goes to the row it enters at; leaving it, the
    // row is remembered.
    if (what == "focusTable") {
        enterTable(table, std::nullopt);
        return std::nullopt;
    }
    if (what == "leaveFocus") {
        table.userLeaveFocus();
        return std::nullopt;
    }
    auto ip = drawnRow(table, a);
    if (!ip) return std::nullopt;
    if (what == "row") {
        const auto modifier = flag(a, "toggle") ? ui::TableView::ClickModifier::toggle
                              : flag(a, "extend") ? ui::TableView::ClickModifier::extend
                                                  : ui::TableView::ClickModifier::none;
        table.userClickRow(*ip, modifier);
    }
    else if (what == "focusRow") enterTable(table, *ip);
    else if (what == "rowMenu") {
        if (auto menu = table.userOpenContextMenu(*ip)) return menuAnswer(menu, context, a);
    } else if (what == "swipe") {
        return swipeAnswer(table.userSwipeRow(*ip, flag(a, "leading")), table.identity(), *ip, flag(a, "leading"), number(a, "item"));
    } else if (what == "swipeAction") {
        table.userPerformSwipeAction(*ip, flag(a, "leading"), text(a, "title"));
    } else if (what == "fullSwipe") {
        table.userFullSwipeRow(*ip, flag(a, "leading"));
    } else if (what == "editingControl") {
        table.userTapEditingControl(*ip);
    } else if (what == "deleteConfirmation") {
        table.userTapDeleteConfirmation(*ip);
    } else if (what == "accessory") {
        table.userTapAccessoryButton(*ip);
    } else if (what == "moveRow") {
        if (auto to = a.contains("toItem") ? rowOfItem(table, a, "toItem") : indexPath(a, "toSection", "toRow")) {
            table.userMoveRow(*ip, *to);
        }
    } else if (what == "dragRow") {
        const auto items = table.userBeginDrag(*ip);
        if (items.empty()) return std::nullopt;
        ui::Node* target = snapshot.node(static_cast<NodeID>(number(a, "target").value_or(0)));
        auto destination = indexPath(a, "toSection", "toRow");
        if (auto* list = dynamic_cast<ui::TableView*>(target); list && a.contains("toItem")) {
            destination = rowOfItem(*list, a, "toItem");
            if (!destination) return std::nullopt;
        }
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

// Whether a person can reach a node: a view, a controller's view or the bar an item is placed in that lies
// behind no modal presentation of the window.
bool acceptsInput(ui::Node& node) {
    const ui::View* view = dynamic_cast<ui::View*>(&node);
    if (auto* controller = dynamic_cast<ui::ViewController*>(&node)) view = controller->viewIfLoaded();
    if (auto* item = dynamic_cast<ui::BarButtonItem*>(&node)) view = item->placedIn.get();
    return !view || ui::acceptsUserInput(*view);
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
    } else if (what == "copy") {
        // A selection of a text the page holds only in part: the app copies it from the whole.
        if (auto r = range()) {
            input.setSelectedRange(*r);
            input.copy();
        }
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

std::optional<foundation::Value> performAction(const foundation::Object& a, const Snapshot& snapshot, ActionContext& context) {
    const std::string what = text(a, "do");
    const NodeID id = static_cast<NodeID>(number(a, "node").value_or(0));

    // Menus: opening one answers its entries; choosing names the entry by its element's identity.
    if (what == "openMenu" || what == "chooseMenu" || what == "closeMenu") return menuAction(what, id, a, snapshot, context);
    if (what == "key") {
        if (context.window) ui::userPressKey(*context.window, text(a, "input"), static_cast<unsigned>(number(a, "modifiers").value_or(0)));
        return std::nullopt;
    }

    ui::Node* node = snapshot.node(id);
    if (!node) return std::nullopt;
    auto keepAlive = node->weak_from_this().lock();

    // What lies behind a modal presentation takes no input (a page drawn a moment ago may still offer it); only
    // the sizes and scroll offsets the page reports reach it.
    if (what != "scroll" && what != "viewport" && what != "showBlocks" && !acceptsInput(*node)) return std::nullopt;

    // The blocks of a large text the page draws (of the text the page names): their text is sent.
    if (auto* textView = dynamic_cast<ui::TextView*>(node); textView && what == "showBlocks") {
        const double from = number(a, "from").value_or(0), to = number(a, "to").value_or(0);
        if (from >= 0 && to >= from && to < 1e9) {
            textView->setRenderedBlocks(static_cast<std::int64_t>(number(a, "text").value_or(0)),
                                        static_cast<std::size_t>(from), static_cast<std::size_t>(to));
        }
        return std::nullopt;
    }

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

    // A press that moves (a drag with the pointer held), step by step.
    if (auto* view = dynamic_cast<ui::View*>(node); view && what == "press") {
        const std::string state = text(a, "state");
        const auto phase = state == "began" ? ui::PressPhase::began : state == "changed" ? ui::PressPhase::changed
                           : state == "ended" ? ui::PressPhase::ended : ui::PressPhase::cancelled;
        const ui::CGPoint origin = context.window ? view->convert(ui::CGPoint{}, context.window)
                                                  : view->convertToAncestor(ui::CGRect{}, nullptr).origin;
        if (phase == ui::PressPhase::began) context.pressOrigins[id] = origin;
        ui::CGPoint at = point(a, *view);
        if (auto found = context.pressOrigins.find(id); found != context.pressOrigins.end()) {
            at.x += found->second.x - origin.x;
            at.y += found->second.y - origin.y;
            if (phase == ui::PressPhase::ended || phase == ui::PressPhase::cancelled) context.pressOrigins.erase(found);
        }
        ui::userPressStep(*view, phase, at);
        return std::nullopt;
    }
    // A view whose value the keys adjust (a column's edge): a step up or down.
    if (auto* view = dynamic_cast<ui::View*>(node); view && what == "adjust") {
        const ui::ViewAccessibility* more = ui::accessibilityOf(*view);
        if (more && more->adjustable && more->adjust) {
            auto adjust = more->adjust;
            adjust(flag(a, "up"));
        }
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
        if (menu) return menuAnswer(menu, context, a, button);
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
        if (menu) return menuAnswer(menu, context, a, item);
        return std::nullopt;
    }
    if (auto* alert = dynamic_cast<ui::AlertController*>(node)) {
        if (what == "alertAction") alert->userTapAction(text(a, "title"));
        else if (what == "dismiss" && alert->preferredStyle == ui::AlertController::Style::actionSheet) ui::userPressEscape(*alert);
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
        // A listed document's menu, and its keys: F2 renames, Delete deletes.
        else if (what == "documentMenu") {
            if (auto menu = browser->userOpenDocumentMenu(text(a, "name"))) return menuAnswer(menu, context, a, browser);
        } else if (what == "renameDocument") browser->userRenameDocument(text(a, "name"));
        else if (what == "deleteDocument") browser->userDeleteDocument(text(a, "name"));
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

std::vector<foundation::Value> menuUpdates(ActionContext& context) {
    std::vector<foundation::Value> updates;
    for (auto& [handle, shown] : context.menus) {
        for (auto& level : shown.levels) {
            const bool changed = std::any_of(level.deferred.begin(), level.deferred.end(), [](const ShownMenu::Deferred& d) {
                auto element = d.element.lock();
                return element && (element->deliveries() != d.deliveries || element->isLoading() != d.loading);
            });
            if (!changed) continue;
            ShownMenu::Level fresh{level.menu, {}, {}};
            foundation::Value answer = levelAnswer(handle, fresh, &level);
            answer.get<foundation::Object>()->set("update", true);
            level = std::move(fresh);
            updates.push_back(std::move(answer));
        }
    }
    return updates;
}

}  // namespace webui
