#include "Platform/WebUI/Actions.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>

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

// ---- Reading the page's actions

namespace page {

namespace {

// The kinds' names, in the order of `Kind`.
constexpr std::string_view NAMES[] = {
    "openMenu",  "chooseMenu",  "closeMenu",     "key",          "scroll",         "viewport",       "showBlocks",
    "tap",       "longPress",   "press",         "adjust",       "toggle",         "increment",      "decrement",
    "focus",     "blur",        "select",        "copy",         "edit",           "return",         "clear",
    "alertAction", "activity",  "dismiss",       "launchAction", "back",           "tab",            "detent",
    "createDocument", "pickDocuments", "documentMenu", "renameDocument", "deleteDocument", "tapBackground",
    "focusTable", "leaveFocus", "row",           "focusRow",     "rowMenu",        "swipe",          "swipeAction",
    "fullSwipe", "editingControl", "deleteConfirmation", "accessory", "moveRow",   "dragRow",        "outline",
};
static_assert(std::size(NAMES) == std::variant_size_v<Kind>, "every kind has its name");

}  // namespace

std::string_view nameOf(const Kind& kind) { return NAMES[kind.index()]; }

std::vector<std::string_view> kindNames() { return {std::begin(NAMES), std::end(NAMES)}; }

}  // namespace page

namespace {

// The fields of one action, read by type; the first field that is missing or of the wrong type is the
// action's error.
class Fields {
public:
    explicit Fields(const foundation::Object& o) : o_(o) {}

    const std::string& error() const { return error_; }
    bool has(std::string_view key) const { return o_.contains(key); }

    std::optional<double> optionalNumber(std::string_view key) {
        const foundation::Value* v = o_.find(key);
        if (!v || v->isNull()) return std::nullopt;
        if (auto* i = v->get<std::int64_t>()) return static_cast<double>(*i);
        if (auto* d = v->get<double>(); d && std::isfinite(*d)) return *d;
        fail(key, "a number");
        return std::nullopt;
    }
    double number(std::string_view key, std::optional<double> otherwise = std::nullopt) {
        if (auto n = optionalNumber(key)) return *n;
        if (otherwise) return *otherwise;
        fail(key, "a number");
        return 0;
    }
    // A count or an offset: a whole number from 0 to 2^53.
    std::size_t count(std::string_view key, std::optional<std::size_t> otherwise = std::nullopt) {
        const auto n = optionalNumber(key);
        if (!n && otherwise) return *otherwise;
        if (!n || *n < 0 || *n > 9007199254740992.0 || *n != std::floor(*n)) {
            fail(key, "a whole number of at least 0");
            return 0;
        }
        return static_cast<std::size_t>(*n);
    }
    std::optional<std::uint64_t> optionalKey(std::string_view key) {
        if (!o_.contains(key)) return std::nullopt;
        return count(key);
    }
    std::string text(std::string_view key, bool required = false) {
        const foundation::Value* v = o_.find(key);
        if (auto* s = v ? v->get<std::string>() : nullptr) return *s;
        if (required || (v && !v->isNull())) fail(key, "a text");
        return {};
    }
    bool flag(std::string_view key) {
        const foundation::Value* v = o_.find(key);
        if (!v || v->isNull()) return false;
        if (auto* b = v->get<bool>()) return *b;
        fail(key, "true or false");
        return false;
    }
    std::vector<std::string> texts(std::string_view key) {
        std::vector<std::string> result;
        const foundation::Value* v = o_.find(key);
        const auto* array = v ? v->get<foundation::Array>() : nullptr;
        if (!array) {
            fail(key, "a list of texts");
            return result;
        }
        for (const auto& item : *array) {
            if (auto* s = item.get<std::string>()) result.push_back(*s);
            else fail(key, "a list of texts");
        }
        return result;
    }
    page::At at() { return {optionalNumber("x"), optionalNumber("y")}; }
    // A row: its item (`item`, `toItem`), its place (`section` and `row`, `toSection` and `toRow`), or both.
    page::Row row(std::string_view itemKey = "item", std::string_view sectionKey = "section", std::string_view rowKey = "row") {
        page::Row result{optionalKey(itemKey), std::nullopt};
        if (o_.contains(sectionKey) || o_.contains(rowKey)) {
            result.place = ui::IndexPath{static_cast<int>(std::min<std::size_t>(count(sectionKey), INT32_MAX)),
                                         static_cast<int>(std::min<std::size_t>(count(rowKey), INT32_MAX))};
        }
        if (!result.item && !result.place) fail(itemKey, "a row's item or place");
        return result;
    }
    std::optional<page::Range> optionalRange() {
        if (!o_.contains("start") && !o_.contains("end")) return std::nullopt;
        return range();
    }
    page::Range range() {
        page::Range r{count("start"), count("end")};
        if (r.end < r.start) fail("end", "at or after start");
        return r;
    }

private:
    void fail(std::string_view key, std::string_view what) {
        if (error_.empty()) error_ = "its \"" + std::string(key) + "\" is not " + std::string(what);
    }

    const foundation::Object& o_;
    std::string error_;
};

ui::PressPhase pressPhase(const std::string& state) {
    return state == "began" ? ui::PressPhase::began : state == "changed" ? ui::PressPhase::changed
           : state == "ended" ? ui::PressPhase::ended : ui::PressPhase::cancelled;
}

// How each kind is read from its fields, by name.
using Reader = std::optional<page::Kind> (*)(Fields&);
const std::map<std::string_view, Reader>& readers() {
    using namespace page;
    static const std::map<std::string_view, Reader> table = {
        {"openMenu", [](Fields& f) -> std::optional<Kind> {
             auto menu = f.optionalKey("menu");
             return OpenMenu{menu ? std::optional<NodeID>(static_cast<NodeID>(*menu)) : std::nullopt, f.at()};
         }},
        {"chooseMenu", [](Fields& f) -> std::optional<Kind> { return ChooseMenu{static_cast<NodeID>(f.count("item"))}; }},
        {"closeMenu", [](Fields&) -> std::optional<Kind> { return CloseMenu{}; }},
        {"key", [](Fields& f) -> std::optional<Kind> {
             return Key{f.text("input", true), static_cast<unsigned>(std::min<std::size_t>(f.count("modifiers", 0), UINT32_MAX))};
         }},
        {"scroll", [](Fields& f) -> std::optional<Kind> { return Scroll{{f.number("x", 0), f.number("y", 0)}}; }},
        {"viewport", [](Fields& f) -> std::optional<Kind> { return Viewport{{f.number("width"), f.number("height")}}; }},
        {"showBlocks", [](Fields& f) -> std::optional<Kind> {
             const std::size_t from = f.count("from"), to = f.count("to");
             return ShowBlocks{static_cast<std::int64_t>(f.count("text")), from, to};
         }},
        {"tap", [](Fields& f) -> std::optional<Kind> { return Tap{f.at()}; }},
        {"longPress", [](Fields& f) -> std::optional<Kind> { return LongPress{f.at()}; }},
        {"press", [](Fields& f) -> std::optional<Kind> { return Press{pressPhase(f.text("state", true)), f.at()}; }},
        {"adjust", [](Fields& f) -> std::optional<Kind> { return Adjust{f.flag("up")}; }},
        {"toggle", [](Fields&) -> std::optional<Kind> { return Toggle{}; }},
        {"increment", [](Fields&) -> std::optional<Kind> { return Increment{}; }},
        {"decrement", [](Fields&) -> std::optional<Kind> { return Decrement{}; }},
        {"focus", [](Fields&) -> std::optional<Kind> { return Focus{}; }},
        {"blur", [](Fields&) -> std::optional<Kind> { return Blur{}; }},
        {"select", [](Fields& f) -> std::optional<Kind> { return Select{f.range()}; }},
        {"copy", [](Fields& f) -> std::optional<Kind> { return Copy{f.range()}; }},
        {"edit", [](Fields& f) -> std::optional<Kind> {
             auto range = f.optionalRange();
             return Edit{range, f.text("text")};
         }},
        {"return", [](Fields&) -> std::optional<Kind> { return Return{}; }},
        {"clear", [](Fields&) -> std::optional<Kind> { return Clear{}; }},
        {"alertAction", [](Fields& f) -> std::optional<Kind> { return AlertAction{f.text("title", true)}; }},
        {"activity", [](Fields& f) -> std::optional<Kind> { return Activity{f.text("title", true)}; }},
        {"dismiss", [](Fields&) -> std::optional<Kind> { return Dismiss{}; }},
        {"launchAction", [](Fields& f) -> std::optional<Kind> { return LaunchAction{f.text("title", true)}; }},
        {"back", [](Fields&) -> std::optional<Kind> { return Back{}; }},
        {"tab", [](Fields& f) -> std::optional<Kind> { return SelectTab{f.count("index")}; }},
        {"detent", [](Fields& f) -> std::optional<Kind> {
             const std::string detent = f.text("detent", true);
             return SelectDetent{detent == "medium" ? ui::SheetPresentationController::Detent::medium
                                                    : ui::SheetPresentationController::Detent::large};
         }},
        {"createDocument", [](Fields&) -> std::optional<Kind> { return CreateDocument{}; }},
        {"pickDocuments", [](Fields& f) -> std::optional<Kind> { return PickDocuments{f.texts("names")}; }},
        {"documentMenu", [](Fields& f) -> std::optional<Kind> { return DocumentMenu{f.text("name", true), f.at()}; }},
        {"renameDocument", [](Fields& f) -> std::optional<Kind> { return RenameDocument{f.text("name", true)}; }},
        {"deleteDocument", [](Fields& f) -> std::optional<Kind> { return DeleteDocument{f.text("name", true)}; }},
        {"tapBackground", [](Fields&) -> std::optional<Kind> { return TapBackground{}; }},
        {"focusTable", [](Fields&) -> std::optional<Kind> { return FocusTable{}; }},
        {"leaveFocus", [](Fields&) -> std::optional<Kind> { return LeaveFocus{}; }},
        {"row", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             return ClickRow{row, f.flag("toggle"), f.flag("extend")};
         }},
        {"focusRow", [](Fields& f) -> std::optional<Kind> { return FocusRow{f.row()}; }},
        {"rowMenu", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             return RowMenu{row, f.at()};
         }},
        {"swipe", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             return Swipe{row, f.flag("leading")};
         }},
        {"swipeAction", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             const bool leading = f.flag("leading");
             return SwipeAction{row, leading, f.text("title", true)};
         }},
        {"fullSwipe", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             return FullSwipe{row, f.flag("leading")};
         }},
        {"editingControl", [](Fields& f) -> std::optional<Kind> { return EditingControl{f.row()}; }},
        {"deleteConfirmation", [](Fields& f) -> std::optional<Kind> { return DeleteConfirmation{f.row()}; }},
        {"accessory", [](Fields& f) -> std::optional<Kind> { return Accessory{f.row()}; }},
        {"moveRow", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             return MoveRow{row, f.row("toItem", "toSection", "toRow")};
         }},
        {"dragRow", [](Fields& f) -> std::optional<Kind> {
             auto row = f.row();
             const auto target = static_cast<NodeID>(f.count("target"));
             std::optional<Row> to;
             if (f.has("toItem") || f.has("toSection") || f.has("toRow")) to = f.row("toItem", "toSection", "toRow");
             return DragRow{row, target, to};
         }},
        {"outline", [](Fields& f) -> std::optional<Kind> { return Outline{f.row()}; }},
    };
    return table;
}

}  // namespace

DecodedAction decodeAction(const foundation::Object& action) {
    DecodedAction decoded;
    Fields fields(action);
    decoded.node = static_cast<NodeID>(fields.count("node", 0));
    decoded.name = fields.text("do", true);
    if (!fields.error().empty()) {
        decoded.error = fields.error();
        return decoded;
    }
    auto reader = readers().find(decoded.name);
    if (reader == readers().end()) {
        decoded.error = "no action is called so";
        return decoded;
    }
    decoded.kind = reader->second(fields);
    if (!fields.error().empty()) {
        decoded.kind.reset();
        decoded.error = fields.error();
    }
    return decoded;
}

namespace {

const char* stateName(ui::MenuElementState state) {
    return state == ui::MenuElementState::on ? "on" : state == ui::MenuElementState::mixed ? "mixed" : "off";
}

// ---- Menus

bool isHidden(const ui::MenuElement& element) {
    if (auto* action = dynamic_cast<const ui::Action*>(&element)) return action->attributes->hidden;
    if (auto* command = dynamic_cast<const ui::Command*>(&element)) return command->attributes->hidden;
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
        foundation::Object entry{{"id", static_cast<std::int64_t>(element->identity())}, {"title", element->title.get()}};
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
                if (!menu->title.empty()) push(foundation::Object{{"header", menu->title.get()}});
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
            if (action->attributes->disabled) entry.set("disabled", true);
            if (action->attributes->destructive) entry.set("destructive", true);
            push(std::move(entry));
            return;
        }
        if (auto command = std::dynamic_pointer_cast<ui::Command>(element)) {
            foundation::Object entry = base(element, command->image);
            if (command->state != ui::MenuElementState::off) entry.set("state", stateName(command->state));
            if (!ui::isCommandAvailable(*command)) entry.set("disabled", true);
            if (command->attributes->destructive) entry.set("destructive", true);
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
                              {"title", level.menu->title.get()},
                              {"entries", std::move(entries)}};
}

void placeAnswer(foundation::Value& answer, const page::At& at) {
    if (auto* object = answer.get<foundation::Object>()) {
        if (at.x) object->set("x", *at.x);
        if (at.y) object->set("y", *at.y);
    }
}

// A menu that opens afresh under a handle (a button's, a bar item's, a row's context menu, a top-level menu of
// the main menu); the menus the page showed under that handle before are closed.
foundation::Value openMenu(std::shared_ptr<ui::Menu> menu, NodeID handle, ui::Node* sender, ActionContext& context,
                           const page::At& at) {
    ShownMenu shown;
    if (sender) shown.sender = sender->weak_from_this();
    shown.levels.push_back(ShownMenu::Level{std::move(menu), {}, {}});
    foundation::Value answer = levelAnswer(handle, shown.levels.back(), nullptr);
    placeAnswer(answer, at);
    context.menus[handle] = std::move(shown);
    return answer;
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

foundation::Value swipeAnswer(const std::optional<ui::SwipeActionsConfiguration>& configuration, NodeID table,
                              const ui::IndexPath& ip, bool leading, std::optional<std::uint64_t> item = std::nullopt) {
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

// Whether a person can reach a node: a view, a controller's view or the bar an item is placed in that lies
// behind no modal presentation of the window.
bool acceptsInput(ui::Node& node) {
    const ui::View* view = dynamic_cast<ui::View*>(&node);
    if (auto* controller = dynamic_cast<ui::ViewController*>(&node)) view = controller->viewIfLoaded();
    if (auto* item = dynamic_cast<ui::BarButtonItem*>(&node)) view = item->placedIn.get();
    return !view || ui::acceptsUserInput(*view);
}

// What lies behind a modal presentation still reports its sizes and offsets, and the blocks of a large text the
// page draws: the page may draw it a moment longer.
bool reachesBehindModal(const page::Kind& kind) {
    return std::holds_alternative<page::Scroll>(kind) || std::holds_alternative<page::Viewport>(kind) ||
           std::holds_alternative<page::ShowBlocks>(kind);
}

// What performing one action came to: its answer, or why it could not be performed.
struct Outcome {
    std::optional<foundation::Value> answer;
    std::string refused;
};
Outcome done() { return {}; }
Outcome answer(foundation::Value value) { return {std::move(value), {}}; }
Outcome refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

std::string describe(NodeID id, const ui::Node* node) {
    std::string text = "node " + std::to_string(id);
    if (node) text += " (" + node->kind() + ")";
    return text;
}

// Performs the actions on menus: they name a handle rather than a node.
class MenuPerformer {
public:
    MenuPerformer(NodeID handle, const Snapshot& snapshot, ActionContext& context)
        : handle_(handle), snapshot_(snapshot), context_(context) {}

    Outcome operator()(const page::CloseMenu&) {
        context_.menus.erase(handle_);
        return done();
    }

    Outcome operator()(const page::ChooseMenu& choose) {
        auto shown = context_.menus.find(handle_);
        if (shown == context_.menus.end()) return refuse("no menu is shown under handle " + std::to_string(handle_));
        auto element = shownElement(shown->second, choose.item).first;
        if (!element) return refuse("entry " + std::to_string(choose.item) + " is not in the menu shown under handle " + std::to_string(handle_));
        auto sender = shown->second.sender.lock();
        // Choosing closes the menu, whatever the element does.
        context_.menus.erase(shown);
        ui::performMenuElement(*element, sender.get());
        return done();
    }

    Outcome operator()(const page::OpenMenu& open) {
        auto shown = context_.menus.find(handle_);
        // A submenu of a menu the page shows opens as the level after the one it is on.
        if (open.menu && shown != context_.menus.end()) {
            auto [element, level] = shownElement(shown->second, *open.menu);
            if (auto submenu = std::dynamic_pointer_cast<ui::Menu>(element)) {
                auto& levels = shown->second.levels;
                levels.resize(level + 1);
                levels.push_back(ShownMenu::Level{submenu, {}, {}});
                foundation::Value result = levelAnswer(handle_, levels.back(), nullptr);
                placeAnswer(result, open.at);
                return answer(std::move(result));
            }
        }
        if (handle_ == 0) {
            auto root = ui::Application::shared().mainMenu;
            if (!root) return refuse("the app has no main menu");
            // The menu bar: the top-level menus, each opened by its identity.
            if (!open.menu) {
                ShownMenu::Level level{root, {}, {}};
                return answer(levelAnswer(0, level, nullptr));
            }
            for (const auto& child : root->children) {
                auto menu = std::dynamic_pointer_cast<ui::Menu>(child);
                if (menu && menu->identity() == *open.menu) return answer(openMenu(menu, 0, nullptr, context_, open.at));
            }
            return refuse("menu " + std::to_string(*open.menu) + " is not a menu of the main menu");
        }
        ui::Node* node = snapshot_.node(handle_);
        if (!node) return refuse(describe(handle_, nullptr) + " is gone");
        auto menu = menuOf(node);
        if (!menu) return refuse(describe(handle_, node) + " has no menu");
        if (open.menu && menu->identity() != *open.menu) return refuse("menu " + std::to_string(*open.menu) + " is not shown under handle " + std::to_string(handle_));
        return answer(openMenu(menu, handle_, node, context_, open.at));
    }

    template <class Other> Outcome operator()(const Other&) { return refuse("not an action on a menu"); }

private:
    NodeID handle_;
    const Snapshot& snapshot_;
    ActionContext& context_;
};

// Performs the actions on nodes: each kind on the classes of node that take it.
class NodePerformer {
public:
    NodePerformer(NodeID id, ui::Node& node, const Snapshot& snapshot, ActionContext& context)
        : id_(id), node_(node), snapshot_(snapshot), context_(context) {}

    // ---- Scroll views

    Outcome operator()(const page::Scroll& scroll) {
        auto* view = as<ui::ScrollView>();
        if (!view) return notTaken("scroll");
        view->userScroll(scroll.offset);
        return done();
    }

    // The size the page draws a scroll view at: its viewport, so tables display the rows on the page.
    Outcome operator()(const page::Viewport& viewport) {
        auto* view = as<ui::ScrollView>();
        if (!view) return notTaken("viewport");
        const auto [width, height] = viewport.size;
        if (!(width > 0 && height > 0 && width < 100000 && height < 100000)) return refuse("the size it reports is out of range");
        view->setRenderedSize(viewport.size);
        return done();
    }

    // The blocks of a large text the page draws (of the text the page names): their text is sent.
    Outcome operator()(const page::ShowBlocks& show) {
        auto* view = as<ui::TextView>();
        if (!view) return notTaken("showBlocks");
        if (show.to < show.from || show.to >= 1000000000) return refuse("the blocks it names are out of range");
        view->setRenderedBlocks(show.text, show.from, show.to);
        return done();
    }

    // ---- Views and controls

    Outcome operator()(const page::Tap& tap) {
        if (auto* field = as<ui::TextField>()) return focus(*field, *field);
        if (auto* text = as<ui::TextView>()) {
            if (!text->isFirstResponder()) text->becomeFirstResponder();
            return done();
        }
        if (auto* button = as<ui::Button>()) {
            if (auto menu = button->userTap()) return answer(openMenu(menu, menu->identity(), button, context_, tap.at));
            return done();
        }
        if (auto* toggle = as<ui::Switch>()) {
            toggle->userToggle();
            return done();
        }
        if (auto* item = as<ui::BarButtonItem>()) {
            if (auto menu = item->userTap()) return answer(openMenu(menu, menu->identity(), item, context_, tap.at));
            return done();
        }
        if (as<ui::TableView>() || as<ui::CollectionView>() || as<ui::Stepper>()) return notTaken("tap");
        if (auto* view = as<ui::View>()) {
            ui::userTap(*view, point(tap.at, *view));
            return done();
        }
        return notTaken("tap");
    }

    Outcome operator()(const page::LongPress& press) {
        if (auto* button = as<ui::Button>()) {
            if (button->menu && button->isEnabled) return answer(openMenu(button->menu, button->menu->identity(), button, context_, press.at));
            return done();
        }
        if (auto* item = as<ui::BarButtonItem>()) {
            if (auto menu = item->userLongPress()) return answer(openMenu(menu, menu->identity(), item, context_, press.at));
            return done();
        }
        if (as<ui::TableView>() || as<ui::CollectionView>() || as<ui::TextField>() || as<ui::TextView>() ||
            as<ui::Switch>() || as<ui::Stepper>()) {
            return notTaken("longPress");
        }
        if (auto* view = as<ui::View>()) {
            ui::userLongPress(*view, point(press.at, *view));
            return done();
        }
        return notTaken("longPress");
    }

    // A press that moves (a drag with the pointer held), step by step.
    Outcome operator()(const page::Press& press) {
        auto* view = as<ui::View>();
        if (!view) return notTaken("press");
        const ui::CGPoint origin = context_.window ? view->convert(ui::CGPoint{}, context_.window)
                                                   : view->convertToAncestor(ui::CGRect{}, nullptr).origin;
        if (press.phase == ui::PressPhase::began) context_.pressOrigins[id_] = origin;
        ui::CGPoint at = point(press.at, *view);
        if (auto found = context_.pressOrigins.find(id_); found != context_.pressOrigins.end()) {
            at.x += found->second.x - origin.x;
            at.y += found->second.y - origin.y;
            if (press.phase == ui::PressPhase::ended || press.phase == ui::PressPhase::cancelled) context_.pressOrigins.erase(found);
        }
        ui::userPressStep(*view, press.phase, at);
        return done();
    }

    // A view whose value the keys adjust (a column's edge): a step up or down.
    Outcome operator()(const page::Adjust& adjust) {
        auto* view = as<ui::View>();
        const ui::ViewAccessibility* more = view ? ui::accessibilityOf(*view) : nullptr;
        if (!more || !more->adjustable || !more->adjust) return refuse(describe(id_, &node_) + " is not adjustable");
        auto step = more->adjust;
        step(adjust.up);
        return done();
    }

    Outcome operator()(const page::Toggle&) {
        auto* toggle = as<ui::Switch>();
        if (!toggle) return notTaken("toggle");
        toggle->userToggle();
        return done();
    }

    Outcome operator()(const page::Increment&) {
        auto* stepper = as<ui::Stepper>();
        if (!stepper) return notTaken("increment");
        stepper->userIncrement();
        return done();
    }

    Outcome operator()(const page::Decrement&) {
        auto* stepper = as<ui::Stepper>();
        if (!stepper) return notTaken("decrement");
        stepper->userDecrement();
        return done();
    }

    // ---- Text

    Outcome operator()(const page::Focus&) {
        return withText("focus", [&](ui::TextInput&, ui::Responder& responder) {
            responder.becomeFirstResponder();
            return done();
        });
    }

    Outcome operator()(const page::Blur&) {
        return withText("blur", [&](ui::TextInput&, ui::Responder& responder) {
            responder.resignFirstResponder();
            return done();
        });
    }

    Outcome operator()(const page::Select& select) {
        return editing("select", [&](ui::TextInput& input) {
            input.setSelectedRange(textRange(select.range));
            return done();
        });
    }

    // A selection of a text the page holds only in part: the app copies it from the whole.
    Outcome operator()(const page::Copy& copy) {
        return editing("copy", [&](ui::TextInput& input) {
            input.setSelectedRange(textRange(copy.range));
            input.copy();
            return done();
        });
    }

    // Edits of a text: the page reports which part (in its own units) it replaced with what, as typing does.
    Outcome operator()(const page::Edit& edit) {
        return editing("edit", [&](ui::TextInput& input) {
            if (edit.range) input.setSelectedRange(textRange(*edit.range));
            if (!edit.text.empty()) input.insertText(edit.text);
            else if (input.selectedRange().length > 0) input.deleteBackward();
            return done();
        });
    }

    Outcome operator()(const page::Return&) {
        return editing("return", [&](ui::TextInput& input) {
            if (auto* field = as<ui::TextField>()) field->userPressReturn();
            else input.insertText("\n");
            return done();
        });
    }

    Outcome operator()(const page::Clear&) {
        auto* field = as<ui::TextField>();
        if (!field) return notTaken("clear");
        if (!field->isFirstResponder() && !field->becomeFirstResponder()) return refuse(describe(id_, &node_) + " does not take the keyboard");
        field->userClear();
        return done();
    }

    // ---- Controllers

    Outcome operator()(const page::AlertAction& action) {
        auto* alert = as<ui::AlertController>();
        if (!alert) return notTaken("alertAction");
        alert->userTapAction(action.title);
        return done();
    }

    Outcome operator()(const page::Activity& activity) {
        auto* sheet = as<ui::ActivityViewController>();
        if (!sheet) return notTaken("activity");
        sheet->userChooseActivity(activity.title);
        return done();
    }

    Outcome operator()(const page::Dismiss&) {
        if (auto* alert = as<ui::AlertController>()) {
            if (alert->preferredStyle != ui::AlertController::Style::actionSheet) return refuse("an alert is not dismissed, only answered");
            ui::userPressEscape(*alert);
            return done();
        }
        if (auto* sheet = as<ui::ActivityViewController>()) {
            sheet->userComplete(std::nullopt, false);
            return done();
        }
        auto* controller = as<ui::ViewController>();
        if (!controller) return notTaken("dismiss");
        ui::userDismissSheet(*controller);
        return done();
    }

    Outcome operator()(const page::LaunchAction& action) {
        auto* launch = as<documents::DocumentViewController>();
        if (!launch) return notTaken("launchAction");
        launch->userTapLaunchAction(action.title);
        return done();
    }

    Outcome operator()(const page::Back&) {
        auto* navigation = as<ui::NavigationController>();
        if (!navigation) return notTaken("back");
        navigation->popViewController(true);
        return done();
    }

    Outcome operator()(const page::SelectTab& tab) {
        auto* tabs = as<ui::TabBarController>();
        if (!tabs) return notTaken("tab");
        tabs->userSelectTab(tab.index);
        return done();
    }

    Outcome operator()(const page::SelectDetent& detent) {
        auto* controller = as<ui::ViewController>();
        if (!controller) return notTaken("detent");
        auto* sheet = controller->sheetPresentationController();
        if (!sheet) return refuse(describe(id_, &node_) + " is not presented as a sheet");
        sheet->userSelectDetent(detent.detent);
        return done();
    }

    Outcome operator()(const page::CreateDocument&) {
        return withBrowser("createDocument", [](documents::DocumentBrowserViewController& browser) {
            browser.userTapCreateDocument();
            return done();
        });
    }

    Outcome operator()(const page::PickDocuments& pick) {
        return withBrowser("pickDocuments", [&](documents::DocumentBrowserViewController& browser) {
            browser.userPickDocuments(pick.names);
            return done();
        });
    }

    // A listed document's menu, and its keys: F2 renames, Delete deletes.
    Outcome operator()(const page::DocumentMenu& menu) {
        return withBrowser("documentMenu", [&](documents::DocumentBrowserViewController& browser) {
            auto shown = browser.userOpenDocumentMenu(menu.name);
            if (!shown) return refuse("no document is listed as \"" + menu.name + "\"");
            return answer(openMenu(shown, shown->identity(), &browser, context_, menu.at));
        });
    }

    Outcome operator()(const page::RenameDocument& rename) {
        return withBrowser("renameDocument", [&](documents::DocumentBrowserViewController& browser) {
            browser.userRenameDocument(rename.name);
            return done();
        });
    }

    Outcome operator()(const page::DeleteDocument& remove) {
        return withBrowser("deleteDocument", [&](documents::DocumentBrowserViewController& browser) {
            browser.userDeleteDocument(remove.name);
            return done();
        });
    }

    // ---- Tables and collection views

    Outcome operator()(const page::TapBackground&) {
        auto* table = as<ui::TableView>();
        if (!table) return notTaken("tapBackground");
        table->userTapBackground();
        return done();
    }

    // The page's focus entering the table itself (a Tab onto it) goes to the row it enters at; leaving it, the
    // row is remembered.
    Outcome operator()(const page::FocusTable&) {
        auto* table = as<ui::TableView>();
        if (!table) return notTaken("focusTable");
        enterTable(*table, std::nullopt);
        return done();
    }

    Outcome operator()(const page::LeaveFocus&) {
        auto* table = as<ui::TableView>();
        if (!table) return notTaken("leaveFocus");
        table->userLeaveFocus();
        return done();
    }

    Outcome operator()(const page::ClickRow& click) {
        if (auto* list = as<ui::CollectionView>()) {
            return withItem("row", click.row, [&](const ui::IndexPath& ip) {
                list->userTapItem(ip);
                return done();
            });
        }
        return withRow("row", click.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            const auto modifier = click.toggle ? ui::TableView::ClickModifier::toggle
                                  : click.extend ? ui::TableView::ClickModifier::extend
                                                 : ui::TableView::ClickModifier::none;
            table.userClickRow(ip, modifier);
            return done();
        });
    }

    Outcome operator()(const page::FocusRow& focus) {
        return withRow("focusRow", focus.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            enterTable(table, ip);
            return done();
        });
    }

    Outcome operator()(const page::RowMenu& menu) {
        return withRow("rowMenu", menu.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            auto shown = table.userOpenContextMenu(ip);
            if (!shown) return done();
            return answer(openMenu(shown, shown->identity(), nullptr, context_, menu.at));
        });
    }

    Outcome operator()(const page::Swipe& swipe) {
        if (auto* list = as<ui::CollectionView>()) {
            return withItem("swipe", swipe.row, [&](const ui::IndexPath& ip) {
                return answer(swipeAnswer(list->userSwipeItem(ip, swipe.leading), id_, ip, swipe.leading));
            });
        }
        return withRow("swipe", swipe.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            return answer(swipeAnswer(table.userSwipeRow(ip, swipe.leading), id_, ip, swipe.leading, swipe.row.item));
        });
    }

    Outcome operator()(const page::SwipeAction& action) {
        if (auto* list = as<ui::CollectionView>()) {
            return withItem("swipeAction", action.row, [&](const ui::IndexPath& ip) {
                list->userPerformSwipeAction(ip, action.leading, action.title);
                return done();
            });
        }
        return withRow("swipeAction", action.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            table.userPerformSwipeAction(ip, action.leading, action.title);
            return done();
        });
    }

    Outcome operator()(const page::FullSwipe& swipe) {
        return withRow("fullSwipe", swipe.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            table.userFullSwipeRow(ip, swipe.leading);
            return done();
        });
    }

    Outcome operator()(const page::EditingControl& control) {
        return withRow("editingControl", control.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            table.userTapEditingControl(ip);
            return done();
        });
    }

    Outcome operator()(const page::DeleteConfirmation& confirmation) {
        return withRow("deleteConfirmation", confirmation.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            table.userTapDeleteConfirmation(ip);
            return done();
        });
    }

    Outcome operator()(const page::Accessory& accessory) {
        return withRow("accessory", accessory.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            table.userTapAccessoryButton(ip);
            return done();
        });
    }

    Outcome operator()(const page::MoveRow& move) {
        return withRow("moveRow", move.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            auto to = place(table, move.to);
            if (!to) return refuse("the row it moves to is gone");
            table.userMoveRow(ip, *to);
            return done();
        });
    }

    // A row dragged onto a table or a collection view (by item or by place; a table without either takes it at
    // its end).
    Outcome operator()(const page::DragRow& drag) {
        return withRow("dragRow", drag.row, [&](ui::TableView& table, const ui::IndexPath& ip) {
            ui::Node* target = snapshot_.node(drag.target);
            if (!target) return refuse("the node it is dropped on (" + describe(drag.target, nullptr) + ") is gone");
            auto* other = dynamic_cast<ui::TableView*>(target);
            auto* collection = dynamic_cast<ui::CollectionView*>(target);
            if (!other && !collection) return refuse(describe(drag.target, target) + " takes no drop");
            std::optional<ui::IndexPath> destination = drag.to ? drag.to->place : std::nullopt;
            if (other && drag.to && drag.to->item) {
                destination = other->indexPathForRowKey(*drag.to->item);
                if (!destination) return refuse("the row it is dropped on is gone");
            }
            const auto items = table.userBeginDrag(ip);
            if (items.empty()) return done();
            if (other) other->userDrop(items, destination);
            else collection->userDropItems(destination, items);
            return done();
        });
    }

    Outcome operator()(const page::Outline& outline) {
        auto* list = as<ui::CollectionView>();
        if (!list) return notTaken("outline");
        return withItem("outline", outline.row, [&](const ui::IndexPath& ip) {
            list->userTapOutlineDisclosure(ip);
            return done();
        });
    }

    // Actions that name no node are performed elsewhere.
    Outcome operator()(const page::Key&) { return notTaken("key"); }
    Outcome operator()(const page::OpenMenu&) { return notTaken("openMenu"); }
    Outcome operator()(const page::ChooseMenu&) { return notTaken("chooseMenu"); }
    Outcome operator()(const page::CloseMenu&) { return notTaken("closeMenu"); }

private:
    template <class T> T* as() { return dynamic_cast<T*>(&node_); }

    Outcome notTaken(std::string_view kind) {
        return refuse(describe(id_, &node_) + " takes no \"" + std::string(kind) + "\"");
    }

    static ui::CGPoint point(const page::At& at, const ui::View& view) {
        return {at.x.value_or(view.frame.size.width / 2), at.y.value_or(view.frame.size.height / 2)};
    }

    // The node as a text field or text view.
    template <class Then> Outcome withText(std::string_view kind, Then then) {
        if (auto* field = as<ui::TextField>()) return then(*field, *field);
        if (auto* view = as<ui::TextView>()) return then(*view, *view);
        return notTaken(kind);
    }

    Outcome focus(ui::TextInput&, ui::Responder& responder) {
        responder.becomeFirstResponder();
        return done();
    }

    // The same, made first responder for an edit or a selection first.
    template <class Then> Outcome editing(std::string_view kind, Then then) {
        return withText(kind, [&](ui::TextInput& input, ui::Responder& responder) {
            if (!responder.isFirstResponder() && !responder.becomeFirstResponder()) return refuse(describe(id_, &node_) + " does not take the keyboard");
            return then(input);
        });
    }

    // A part of the text in the page's units as the layer's (UTF-8 bytes of the text as it is).
    ui::TextRange textRange(const page::Range& range) {
        std::string value;
        bool secure = false;
        if (auto* field = as<ui::TextField>()) {
            value = field->text().value_or("");
            secure = field->isSecureTextEntry;
        } else if (auto* view = as<ui::TextView>()) {
            value = view->text;
            secure = view->isSecureTextEntry;
        }
        const std::size_t from = byteOffset(value, range.start, secure);
        const std::size_t to = byteOffset(value, range.end, secure);
        return ui::TextRange{from, to - from};
    }

    template <class Then> Outcome withBrowser(std::string_view kind, Then then) {
        auto* browser = as<documents::DocumentBrowserViewController>();
        if (!browser) return notTaken(kind);
        return then(*browser);
    }

    // Where a row the page names is now: its item where it is by then (rows may have come and gone above it
    // since that frame); a page that names no item acts by place. None when that item is gone: its neighbour
    // is never taken for it.
    static std::optional<ui::IndexPath> place(ui::TableView& table, const page::Row& row) {
        if (row.item) return table.indexPathForRowKey(*row.item);
        return row.place;
    }

    static std::string rowName(const page::Row& row) {
        if (row.item) return "the row of item " + std::to_string(*row.item);
        return "row " + std::to_string(row.place->row) + " of section " + std::to_string(row.place->section);
    }

    // The row of a table the page drew where the person acted, given a cell when it has moved beyond the rows
    // displayed.
    template <class Then> Outcome withRow(std::string_view kind, const page::Row& row, Then then) {
        auto* table = as<ui::TableView>();
        if (!table) return notTaken(kind);
        auto ip = place(*table, row);
        if (!ip) return refuse(rowName(row) + " is gone");
        if (!table->displayRowForUserAction(*ip)) return refuse(rowName(row) + " is not in the table");
        return then(*table, *ip);
    }

    // An item of a collection view, by its place.
    template <class Then> Outcome withItem(std::string_view kind, const page::Row& row, Then then) {
        if (!row.place) return refuse(describe(id_, &node_) + " names its items by place, and \"" + std::string(kind) + "\" gave none");
        return then(*row.place);
    }

    NodeID id_;
    ui::Node& node_;
    const Snapshot& snapshot_;
    ActionContext& context_;
};

// Tells why an action was not performed, once.
void tell(ActionContext& context, const DecodedAction& action, const std::string& reason) {
    std::string line = "tarnwick: the page's action \"" + action.name + "\"";
    if (action.node) line += " on node " + std::to_string(action.node);
    line += " was not performed: " + reason;
    if (context.told.size() >= 4096) context.told.clear();
    if (!context.told.insert(line).second) return;
    if (context.log) context.log(line);
    else std::cerr << line << "\n";
}

}  // namespace

std::optional<foundation::Value> performAction(const foundation::Object& message, const Snapshot& snapshot, ActionContext& context) {
    const DecodedAction action = decodeAction(message);
    if (!action.kind) {
        tell(context, action, action.error);
        return std::nullopt;
    }
    const page::Kind& kind = *action.kind;
    Outcome outcome;
    if (std::holds_alternative<page::OpenMenu>(kind) || std::holds_alternative<page::ChooseMenu>(kind) ||
        std::holds_alternative<page::CloseMenu>(kind)) {
        outcome = std::visit(MenuPerformer(action.node, snapshot, context), kind);
    } else if (auto* key = std::get_if<page::Key>(&kind)) {
        if (context.window) ui::userPressKey(*context.window, key->input, key->modifiers);
        else outcome = refuse("no window is shown");
    } else if (ui::Node* node = snapshot.node(action.node); !node) {
        outcome = refuse(describe(action.node, nullptr) + " is gone");
    } else if (!reachesBehindModal(kind) && !acceptsInput(*node)) {
        // A page drawn a moment ago may still offer what now lies behind a modal presentation.
        outcome = refuse(describe(action.node, node) + " lies behind a modal presentation");
    } else {
        auto keepAlive = node->weak_from_this().lock();
        outcome = std::visit(NodePerformer(action.node, *node, snapshot, context), kind);
    }
    if (!outcome.refused.empty()) tell(context, action, outcome.refused);
    return std::move(outcome.answer);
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
