#include "Platform/WebUI/Snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>

#include "Platform/Documents/DocumentBrowserViewController.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/MessageUI/MailComposeViewController.h"
#include "Platform/SafariServices/SafariViewController.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/TableView.h"
#include "Platform/WebKit/WebView.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/WebUI/TextOffsets.h"

namespace webui {

namespace {

template <class T>
bool is(const ui::Node& node) {
    return dynamic_cast<const T*>(&node) != nullptr;
}

std::int64_t idOf(const ui::Node* node) { return node ? static_cast<std::int64_t>(node->identity()) : 0; }

std::string viewKind(const ui::Node& n) {
    if (is<webkit::WebView>(n)) return "WebView";
    if (is<ui::TableViewCell>(n)) return "TableViewCell";
    if (is<ui::TableViewHeaderFooterView>(n)) return "TableViewHeaderFooterView";
    if (is<ui::TableView>(n)) return "TableView";
    if (is<ui::CollectionViewListCell>(n) || is<ui::CollectionViewCell>(n)) return "CollectionViewCell";
    if (is<ui::CollectionView>(n)) return "CollectionView";
    if (is<ui::TextView>(n)) return "TextView";
    if (is<ui::TextField>(n)) return "TextField";
    if (is<ui::SearchBar>(n)) return "SearchBar";
    if (is<ui::Button>(n)) return "Button";
    if (is<ui::Switch>(n)) return "Switch";
    if (is<ui::Stepper>(n)) return "Stepper";
    if (is<ui::Control>(n)) return "Control";
    if (is<ui::Label>(n)) return "Label";
    if (is<ui::ImageView>(n)) return "ImageView";
    if (is<ui::StackView>(n)) return "StackView";
    if (is<ui::ActivityIndicatorView>(n)) return "ActivityIndicatorView";
    if (is<ui::VisualEffectView>(n)) return "VisualEffectView";
    if (is<ui::NavigationBar>(n)) return "NavigationBar";
    if (is<ui::Toolbar>(n)) return "Toolbar";
    if (is<ui::TabBar>(n)) return "TabBar";
    if (is<ui::Window>(n)) return "Window";
    if (is<ui::ScrollView>(n)) return "ScrollView";
    return "View";
}

std::string controllerKind(const ui::Node& n) {
    if (is<ui::AlertController>(n)) return "AlertController";
    if (is<ui::ActivityViewController>(n)) return "ActivityViewController";
    if (is<ui::SearchController>(n)) return "SearchController";
    if (is<ui::NavigationController>(n)) return "NavigationController";
    if (is<ui::TabBarController>(n)) return "TabBarController";
    if (is<ui::SplitViewController>(n)) return "SplitViewController";
    if (is<documents::DocumentViewController>(n)) return "DocumentViewController";
    if (is<documents::DocumentBrowserViewController>(n)) return "DocumentBrowserViewController";
    if (is<safari::SafariViewController>(n)) return "SafariViewController";
    if (is<messageui::MailComposeViewController>(n)) return "MailComposeViewController";
    return "ViewController";
}

// Which of addDerived's branches a node takes: the first of its casts that succeeds, which depends on the node's
// class alone.
enum class Derived {
    none, table, collection, tabBar, cell, textView, textField, search, button, barButtonItem, navigationItem,
    navigationBar, window, alert, split, controller
};

Derived derivedBranch(const ui::Node& n) {
    if (is<ui::TableView>(n)) return Derived::table;
    if (is<ui::CollectionView>(n)) return Derived::collection;
    if (is<ui::TabBar>(n)) return Derived::tabBar;
    if (is<ui::TableViewCell>(n)) return Derived::cell;
    if (is<ui::TextView>(n)) return Derived::textView;
    if (is<ui::TextField>(n)) return Derived::textField;
    if (is<ui::SearchBar>(n)) return Derived::search;
    if (is<ui::Button>(n)) return Derived::button;
    if (is<ui::BarButtonItem>(n)) return Derived::barButtonItem;
    if (is<ui::NavigationItem>(n)) return Derived::navigationItem;
    if (is<ui::NavigationBar>(n)) return Derived::navigationBar;
    if (is<ui::Window>(n)) return Derived::window;
    if (is<ui::AlertController>(n)) return Derived::alert;
    if (is<ui::SplitViewController>(n)) return Derived::split;
    if (is<ui::ViewController>(n)) return Derived::controller;
    return Derived::none;
}

// Whether any row on screen offers swipe actions (a table whose rows do not, such as the history at regular
// width, has its rows dragged whichever way the pointer goes).
bool rowsSwipe(const ui::TableView& shown) {
    auto& table = const_cast<ui::TableView&>(shown);
    auto* delegate = table.delegate.get();
    if (!delegate) return false;
    const auto offers = [](const std::optional<ui::SwipeActionsConfiguration>& configuration) {
        return configuration && !configuration->actions.empty();
    };
    for (const auto& row : table.indexPathsForVisibleRows()) {
        if (offers(delegate->leadingSwipeActionsConfigurationForRowAt(table, row)) ||
            offers(delegate->trailingSwipeActionsConfigurationForRowAt(table, row)))
            return true;
    }
    return false;
}

// Extra properties the client needs that the nodes' own encodings leave out.
void addDerived(const ui::Node& n, Derived branch, foundation::Object& p) {
    if (branch == Derived::none) return;
    if (auto* table = branch == Derived::table ? dynamic_cast<const ui::TableView*>(&n) : nullptr) {
        if (auto background = table->backgroundView()) p.set("backgroundView", idOf(background.get()));
        if (table->dragInteractionEnabled && table->dragDelegate) {
            p.set("dragsRows", true);
            // Rows with nothing to reveal are dragged whichever way the pointer goes.
            if (!rowsSwipe(*table)) p.set("dragsFirst", true);
        }
        if (table->dropDelegate) p.set("takesDrops", true);
        if (table->allowsMultipleSelection) p.set("multipleSelection", true);
        // The keys' move selects the row at once in the page (the app's frame confirms it).
        if (table->selectionFollowsFocus) p.set("selectionFollowsFocus", true);
        return;
    }
    if (auto* collection = branch == Derived::collection ? dynamic_cast<const ui::CollectionView*>(&n) : nullptr) {
        if (collection->dropDelegate) p.set("takesDrops", true);
        // Flow layouts place their items themselves (in one line, sized by the delegate): the page keeps frames.
        if (collection->flowLayout) {
            const bool horizontal = collection->flowLayout->scrollDirection == ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
            p.set("flowLayout", horizontal ? "horizontal" : "vertical");
        }
        // Which cell shows which item: the page names items by section and row.
        auto& list = const_cast<ui::CollectionView&>(*collection);
        foundation::Array items;
        for (int section = 0, sections = list.numberOfSections(); section < sections; ++section) {
            for (int item = 0, count = list.numberOfItemsInSection(section); item < count; ++item) {
                if (ui::CollectionViewCell* cell = list.cellForItemAt({section, item})) {
                    items.emplace_back(foundation::Array{idOf(cell), section, item});
                }
            }
        }
        p.set("items", std::move(items));
        return;
    }
    if (auto* bar = branch == Derived::tabBar ? dynamic_cast<const ui::TabBar*>(&n) : nullptr) {
        if (bar->superview()) p.set("controller", idOf(bar->superview()->owningController()));
        return;
    }
    if (auto* cell = branch == Derived::cell ? dynamic_cast<const ui::TableViewCell*>(&n) : nullptr) {
        static const char* styles[] = {"default", "value1", "value2", "subtitle"};
        p.set("cellStyle", styles[static_cast<int>(cell->style())]);
        if (cell->editingAccessoryType != ui::TableViewCellAccessoryType::none && cell->isEditing()) {
            p.set("accessoryType", static_cast<int>(cell->editingAccessoryType.get()));
        }
        p.set("contentView", idOf(&cell->contentView()));
        return;
    }
    // Where the caret is, in the page's units, while the input is being edited.
    auto selection = [&](const ui::TextInput& input, std::string_view text, bool secure) {
        const ui::TextRange range = input.selectedRange();
        const std::size_t start = pageOffset(text, range.location, secure);
        const std::size_t end = pageOffset(text, range.end(), secure);
        p.set("selection", foundation::Array{static_cast<std::int64_t>(start), static_cast<std::int64_t>(end)});
    };
    if (auto* textView = branch == Derived::textView ? dynamic_cast<const ui::TextView*>(&n) : nullptr) {
        // A large text sent in parts is read-only: the page keeps its own caret (and counting through the whole
        // text on every frame would cost as much as sending it).
        if (textView->isFirstResponder() && !p.contains("blocks")) selection(*textView, textView->text.get(), textView->isSecureTextEntry);
        if (textView->attributedText && !p.contains("runs")) p.set("attributedText", textView->attributedText->encoded());
        if (textView->textColor && !p.contains("textColor")) p.set("textColor", textView->textColor->encoded());
        if (textView->isSecureTextEntry) p.set("secure", true);
        return;
    }
    if (auto* field = branch == Derived::textField ? dynamic_cast<const ui::TextField*>(&n) : nullptr) {
        if (field->isFirstResponder()) selection(*field, field->text().value_or(""), field->isSecureTextEntry);
        if (field->textColor) p.set("textColor", field->textColor->encoded());
        switch (field->clearButtonMode.get()) {
            case ui::TextFieldViewMode::never: break;
            case ui::TextFieldViewMode::whileEditing: p.set("clearButton", "whileEditing"); break;
            case ui::TextFieldViewMode::unlessEditing: p.set("clearButton", "unlessEditing"); break;
            case ui::TextFieldViewMode::always: p.set("clearButton", "always"); break;
        }
        return;
    }
    if (auto* search = branch == Derived::search ? dynamic_cast<const ui::SearchBar*>(&n) : nullptr) {
        p.set("field", idOf(&const_cast<ui::SearchBar*>(search)->searchTextField()));
        return;
    }
    if (auto* button = branch == Derived::button ? dynamic_cast<const ui::Button*>(&n) : nullptr) {
        if (button->buttonType() == ui::ButtonType::close) p.set("close", true);
        return;
    }
    if (auto* item = branch == Derived::barButtonItem ? dynamic_cast<const ui::BarButtonItem*>(&n) : nullptr) {
        if (item->accessibilityLabel) p.set("accessibilityLabel", *item->accessibilityLabel);
        if (item->customView) p.set("customView", idOf(item->customView.get().get()));
        if (item->tintColor) p.set("tintColor", item->tintColor->encoded());
        return;
    }
    if (auto* navigationItem = branch == Derived::navigationItem ? dynamic_cast<const ui::NavigationItem*>(&n) : nullptr) {
        if (navigationItem->titleView) p.set("titleView", idOf(navigationItem->titleView.get().get()));
        if (navigationItem->searchController) {
            p.set("searchBar", idOf(&navigationItem->searchController->searchBar()));
        }
        return;
    }
    if (auto* bar = branch == Derived::navigationBar ? dynamic_cast<const ui::NavigationBar*>(&n) : nullptr) {
        // The back button reads the title of the controller below the top one.
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(bar->superview() ? bar->superview()->owningController() : nullptr)) {
            auto stack = navigation->viewControllers();
            if (stack.size() > 1) {
                auto& below = *stack[stack.size() - 2];
                auto title = below.navigationItem().backButtonTitle;
                if (!title) title = below.navigationItem().title ? below.navigationItem().title : below.title();
                p.set("backTitle", title.value_or("Back"));
            }
            p.set("navigation", idOf(navigation));
        }
        return;
    }
    if (auto* window = branch == Derived::window ? dynamic_cast<const ui::Window*>(&n) : nullptr) {
        p.set("style", window->traitCollection().userInterfaceStyle == ui::UserInterfaceStyle::dark ? "dark" : "light");
        foundation::Array menus;
        if (auto& main = ui::Application::shared().mainMenu) {
            // The top-level menus only: their content is built when a menu opens.
            for (const auto& element : main->children) {
                if (auto* menu = dynamic_cast<const ui::Menu*>(element.get())) menus.emplace_back(menu->title);
            }
        }
        p.set("mainMenu", std::move(menus));
        return;
    }
    if (auto* alert = branch == Derived::alert ? dynamic_cast<const ui::AlertController*>(&n) : nullptr) {
        if (alert->preferredAction) p.set("preferredAction", idOf(alert->preferredAction.get().get()));
        return;
    }
    // A split view controller lays its columns out itself and adds nothing; other controllers below.
    if (branch == Derived::split) return;
    if (auto* controller = branch == Derived::controller ? dynamic_cast<const ui::ViewController*>(&n) : nullptr) {
        if (controller->isModalInPresentation) p.set("modalInPresentation", true);
        return;
    }
}

// What the nodes' own encodings carry for the app's other readers (its tests, a saved state) and the page never
// draws: left out of what the page is sent. The table of what the page reads, in README.md, and the page's own
// reads are checked against this list and the encodings by tests/Platform/WebUI/NodeProperties.test.js.
// clang-format off
constexpr std::string_view notDrawn[] = {
    "action", "activationState", "activityItems", "activityType", "allowsPickingMultipleItems", "arrowDirection",
    "axis", "backForwardNavigationGestures", "barButtonItem", "baseURL", "body", "canGoBack", "cancelsTouchesInView",
    "collapsed", "color", "configurationName", "destructive", "directory", "displayInline", "document", "effect",
    "footerTitles", "grabber", "headerTitles", "input", "isHTML", "largeTitleDisplayMode", "linkPreview",
    "modifierFlags", "permittedArrowDirections", "prompt", "reuseIdentifier", "rowHeight", "selectedRange",
    "showPageGuide", "singleSelection", "sourceView", "spacing", "state", "subject", "subtitle", "tag",
    "textInteraction", "theme", "toRecipients", "width",
};
// clang-format on

void leaveOutNotDrawn(foundation::Object& props) {
    static const std::unordered_set<std::string_view> names(std::begin(notDrawn), std::end(notDrawn));
    const auto drawn = [&](const foundation::Member& member) { return !names.contains(member.key); };
    if (std::all_of(props.begin(), props.end(), drawn)) return;
    std::vector<foundation::Member> kept;
    kept.reserve(props.size());
    for (const auto& member : props) {
        if (drawn(member)) kept.push_back(member);
    }
    props = foundation::Object::fromMembers(std::move(kept));
}

std::string otherKind(const ui::Node& n) {
    if (is<ui::KeyCommand>(n)) return "KeyCommand";
    if (is<ui::Command>(n)) return "Command";
    if (is<ui::Action>(n)) return "Action";
    if (is<ui::Menu>(n)) return "Menu";
    if (is<ui::DeferredMenuElement>(n)) return "DeferredMenuElement";
    if (is<ui::SheetPresentationController>(n)) return "SheetPresentationController";
    if (is<ui::PopoverPresentationController>(n)) return "PopoverPresentationController";
    if (is<ui::PresentationController>(n)) return "PresentationController";
    if (is<ui::TapGestureRecognizer>(n)) return "TapGestureRecognizer";
    if (is<ui::LongPressGestureRecognizer>(n)) return "LongPressGestureRecognizer";
    if (is<ui::GestureRecognizer>(n)) return "GestureRecognizer";
    if (is<ui::DragInteraction>(n)) return "DragInteraction";
    if (is<ui::BarButtonItem>(n)) return "BarButtonItem";
    if (is<ui::NavigationItem>(n)) return "NavigationItem";
    if (is<ui::TabBarItem>(n)) return "TabBarItem";
    if (is<ui::AlertAction>(n)) return "AlertAction";
    if (is<ui::Activity>(n)) return "Activity";
    return "Node";
}

// What the walk needs to know of a node's class, worked out once per class: the casts it takes are the same for
// every node of it.
// The page's HTML goes to the server's frame store; the client reads only which version to load.
void keepPage(NodeID id, foundation::Object& props, Snapshot& snapshot) {
    const foundation::Value* html = props.find("html");
    const std::string* found = html ? html->get<std::string>() : nullptr;
    if (!found) return;
    std::string text = *found;
    props.erase("html");
    props.set("page", static_cast<std::int64_t>(std::hash<std::string>{}(text) & 0x7fffffffffffffLL));
    snapshot.pages[id] = std::move(text);
}

struct ClassInfo {
    std::string draw;
    Derived derived = Derived::none;
    bool isView = false;
    bool isWebView = false;
    // Encoded again on every frame: the class does not mark all it draws (`untracked`), or it draws what other
    // objects hold (the back title, a collection's items, the menus, the first responder's selection).
    bool untracked = false;
    bool everyFrame = false;
    // Encoded again only when what it derives from other objects changed (`NodeRecord::derived`), or marked.
    bool derivedOnly = false;
};

const ClassInfo& classInfo(const ui::Node& n) {
    static std::unordered_map<std::type_index, ClassInfo> classes;
    auto [found, added] = classes.try_emplace(std::type_index(typeid(n)));
    if (added) {
        ClassInfo& info = found->second;
        info.isView = is<ui::View>(n);
        info.isWebView = is<webkit::WebView>(n);
        info.draw = info.isView ? viewKind(n) : is<ui::ViewController>(n) ? controllerKind(n) : otherKind(n);
        info.derived = derivedBranch(n);
        info.untracked = !n.tracksChanges();
        switch (info.derived) {
            case Derived::table: case Derived::collection: case Derived::tabBar: case Derived::textField:
            case Derived::navigationBar: case Derived::window:
                info.everyFrame = true;
                break;
            default: info.everyFrame = info.untracked;
        }
        // A collection marks all it draws but which cell shows which item: that is compared on every frame, and
        // the collection encoded again when it differs. The other derived kinds draw what other objects hold in
        // their own properties too (a bar's title, the window's key commands).
        info.derivedOnly = info.derived == Derived::collection && !info.untracked;
        // A document's controller shows its launch screen while its document (another object) is not open; the
        // browser shows which of its documents are loading, which their transitions hold.
        if (is<documents::DocumentViewController>(n) || is<documents::DocumentBrowserViewController>(n)) {
            info.everyFrame = true;
            info.derivedOnly = false;
        }
    }
    return found->second;
}

// A node the walk goes on to: for a controller reached as a view's, that view.
struct Edge {
    const ui::Node* node;
    const ui::View* rootView = nullptr;
};

// One node's record: its properties and the nodes it leads to (in `next`, in the walk's order).
NodeRecord recordOf(const ui::Node& n, const ClassInfo& info, const ui::View* rootView, Snapshot& snapshot,
                    std::vector<Edge>& next) {
    const NodeID id = n.identity();
    NodeRecord record;
    record.kind = n.kind();
    record.draw = info.draw;
    record.node = ui::Weak<ui::Node>(const_cast<ui::Node*>(&n));
    record.everyFrame = info.everyFrame;
    record.untracked = info.untracked;
    n.encodeProperties(record.props);
    if (info.derivedOnly) {
        addDerived(n, info.derived, record.derived);
        for (const auto& member : record.derived) record.props.set(member.key, member.value);
    } else {
        addDerived(n, info.derived, record.props);
    }
    if (info.isWebView) keepPage(id, record.props, snapshot);
    leaveOutNotDrawn(record.props);
    if (rootView) {
        // A controller is a node of its own; its root view is drawn where the view sits, so the view is not
        // among the controller's children.
        record.rootView = rootView->identity();
        for (const ui::Node* child : n.childNodes()) {
            if (child && child != rootView) {
                record.children.push_back(child->identity());
                next.push_back({child});
            }
        }
        for (const auto& item : dynamic_cast<const ui::ViewController&>(n).toolbarItems) {
            if (item) {
                record.reached.push_back(item->identity());
                next.push_back({item.get()});
            }
        }
        return record;
    }
    std::vector<const ui::Node*> children = n.childNodes();
    if (info.isView) {
        const auto& view = *dynamic_cast<const ui::View*>(&n);
        if (ui::ViewController* controller = view.owningController()) {
            record.controller = controller->identity();
            next.push_back({controller, &view});
        }
    }
    if (info.derived == Derived::barButtonItem) {
        if (auto* item = dynamic_cast<const ui::BarButtonItem*>(&n); item && item->menu) children.push_back(item->menu.get().get());
    }
    for (const ui::Node* child : children) {
        if (!child) continue;
        record.children.push_back(child->identity());
        next.push_back({child});
    }
    return record;
}

// Whether what a collection derives (which cell shows which item, its flow and drops) is still what its record
// holds, compared where it is without encoding it: a history shows a collection a row.
bool sameDerived(const ui::Node& n, const foundation::Object& derived) {
    auto& list = const_cast<ui::CollectionView&>(dynamic_cast<const ui::CollectionView&>(n));
    std::size_t keys = 1;
    const bool drops = static_cast<bool>(list.dropDelegate);
    if (drops != derived.contains("takesDrops")) return false;
    keys += drops ? 1 : 0;
    const foundation::Value* flow = derived.find("flowLayout");
    if (list.flowLayout) {
        const bool horizontal = list.flowLayout->scrollDirection == ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
        const std::string* held = flow ? flow->get<std::string>() : nullptr;
        if (!held || *held != (horizontal ? "horizontal" : "vertical")) return false;
        keys += 1;
    } else if (flow) {
        return false;
    }
    const foundation::Value* itemsValue = derived.find("items");
    const foundation::Array* items = itemsValue ? itemsValue->get<foundation::Array>() : nullptr;
    if (!items || derived.size() != keys) return false;
    std::size_t next = 0;
    const auto same = [](const foundation::Value& value, std::int64_t expected) {
        const std::int64_t* held = value.get<std::int64_t>();
        return held && *held == expected;
    };
    for (int section = 0, sections = list.numberOfSections(); section < sections; ++section) {
        for (int item = 0, count = list.numberOfItemsInSection(section); item < count; ++item) {
            ui::CollectionViewCell* cell = list.cellForItemAt({section, item});
            if (!cell) continue;
            if (next == items->size()) return false;
            const foundation::Array* entry = (*items)[next++].get<foundation::Array>();
            if (!entry || entry->size() != 3 || !same((*entry)[0], idOf(cell)) || !same((*entry)[1], section) || !same((*entry)[2], item))
                return false;
        }
    }
    return next == items->size();
}

// Takes the subtrees from the nodes given, in the order of a depth-first walk, leaving out the nodes the snapshot
// already holds; `added` gets the nodes taken.
void walk(std::vector<Edge> roots, Snapshot& snapshot, std::vector<NodeID>* added) {
    std::vector<Edge> stack(roots.rbegin(), roots.rend());
    std::vector<Edge> next;
    while (!stack.empty()) {
        const Edge edge = stack.back();
        stack.pop_back();
        const NodeID id = edge.node->identity();
        if (snapshot.nodes.contains(id)) continue;
        next.clear();
        NodeRecord record = recordOf(*edge.node, classInfo(*edge.node), edge.rootView, snapshot, next);
        snapshot.nodes.emplace(id, std::move(record));
        if (added) added->push_back(id);
        for (auto it = next.rbegin(); it != next.rend(); ++it) stack.push_back(*it);
    }
}

foundation::Value encodeNode(NodeID id, const NodeRecord& record) {
    foundation::Array children;
    children.reserve(record.children.size());
    for (NodeID child : record.children) children.emplace_back(static_cast<std::int64_t>(child));
    foundation::Object object{{"id", static_cast<std::int64_t>(id)},
                              {"kind", record.kind},
                              {"draw", record.draw},
                              {"props", record.props},
                              {"children", std::move(children)}};
    if (record.controller) object.set("ctrl", static_cast<std::int64_t>(record.controller));
    return object;
}

foundation::Value rgba(const ui::RGBA& c) { return foundation::Array{c.red, c.green, c.blue, c.alpha}; }

}  // namespace

const NodeRecord* Snapshot::find(NodeID id) const {
    auto found = nodes.find(id);
    return found == nodes.end() ? nullptr : &found->second;
}

ui::Node* Snapshot::node(NodeID id) const {
    const NodeRecord* record = find(id);
    return record ? record->node.get() : nullptr;
}

std::string drawKind(const ui::Node& node) {
    if (is<ui::View>(node)) return viewKind(node);
    if (is<ui::ViewController>(node)) return controllerKind(node);
    return node.kind();
}

std::shared_ptr<const Snapshot> takeSnapshot(ui::Window& window) {
    {
        // The whole walk lays the whole window out, so that a view the marks left out of layout shows.
        ui::View::LayoutEverything everything;
        window.layoutIfNeeded();
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->root = window.identity();
    walk({{&window}}, *snapshot, nullptr);
    return snapshot;
}

foundation::Value encodeReset(const Snapshot& snapshot) {
    foundation::Array nodes;
    nodes.reserve(snapshot.nodes.size());
    for (const auto& [id, record] : snapshot.nodes) nodes.push_back(encodeNode(id, record));
    return foundation::Object{{"type", "reset"}, {"root", static_cast<std::int64_t>(snapshot.root)}, {"nodes", std::move(nodes)}};
}

std::optional<foundation::Value> encodePatch(const Snapshot& before, const Snapshot& after) {
    foundation::Array added, removed, set, children;
    for (const auto& [id, record] : after.nodes) {
        const NodeRecord* old = before.find(id);
        // A node whose drawing class changed (an identity is never reused, so only in tests) is replaced.
        if (!old || old->draw != record.draw) {
            added.push_back(encodeNode(id, record));
            continue;
        }
        foundation::Object changed;
        foundation::Array unset;
        for (const auto& member : record.props) {
            const foundation::Value* previous = old->props.find(member.key);
            if (!previous || !(*previous == member.value)) changed.set(member.key, member.value);
        }
        for (const auto& member : old->props) {
            if (!record.props.contains(member.key)) unset.emplace_back(member.key);
        }
        if (!changed.empty() || !unset.empty()) {
            foundation::Object entry{{"id", static_cast<std::int64_t>(id)}, {"props", std::move(changed)}};
            if (!unset.empty()) entry.set("unset", std::move(unset));
            set.emplace_back(std::move(entry));
        }
        if (old->children != record.children || old->controller != record.controller) {
            foundation::Array list;
            for (NodeID child : record.children) list.emplace_back(static_cast<std::int64_t>(child));
            foundation::Object entry{{"id", static_cast<std::int64_t>(id)}, {"children", std::move(list)}};
            if (record.controller) entry.set("ctrl", static_cast<std::int64_t>(record.controller));
            children.emplace_back(std::move(entry));
        }
    }
    for (const auto& [id, record] : before.nodes) {
        auto found = after.nodes.find(id);
        if (found == after.nodes.end() || found->second.draw != record.draw) removed.emplace_back(static_cast<std::int64_t>(id));
    }
    if (added.empty() && removed.empty() && set.empty() && children.empty() && before.root == after.root) return std::nullopt;
    foundation::Object patch{{"type", "patch"}};
    if (before.root != after.root) patch.set("root", static_cast<std::int64_t>(after.root));
    if (!removed.empty()) patch.set("remove", std::move(removed));
    if (!added.empty()) patch.set("add", std::move(added));
    if (!set.empty()) patch.set("set", std::move(set));
    if (!children.empty()) patch.set("children", std::move(children));
    return foundation::Value(std::move(patch));
}

namespace {
std::optional<bool>& frameCheckSetting() {
    static std::optional<bool> setting;
    return setting;
}

std::string describe(const foundation::Value* value) {
    if (!value) return "(absent)";
    std::string text = foundation::toJSON(*value);
    if (text.size() > 200) text = text.substr(0, 200) + "...";
    return text;
}

foundation::Array idList(const std::vector<NodeID>& ids) {
    foundation::Array list;
    list.reserve(ids.size());
    for (NodeID id : ids) list.emplace_back(static_cast<std::int64_t>(id));
    return list;
}
}  // namespace

void setFrameCheck(bool on) { frameCheckSetting() = on; }

bool frameCheck() {
    auto& setting = frameCheckSetting();
    if (!setting) {
        const char* value = std::getenv("TARNWICK_CHECK_FRAMES");
        setting = value && std::string_view(value) != "" && std::string_view(value) != "0";
    }
    return *setting;
}

void compareSnapshots(const Snapshot& tracked, const Snapshot& walked) {
    auto fail = [](NodeID id, const NodeRecord& record, const std::string& what) {
        throw FrameCheckFailure("the frame's tracked tree differs from the whole walk: node " + std::to_string(id) + " (" +
                                record.kind + ", drawn as " + record.draw + ") " + what);
    };
    if (tracked.root != walked.root) {
        throw FrameCheckFailure("the frame's tracked tree differs from the whole walk: root " + std::to_string(tracked.root) +
                                " against " + std::to_string(walked.root));
    }
    for (const auto& [id, record] : walked.nodes) {
        const NodeRecord* mine = tracked.find(id);
        if (!mine) fail(id, record, "is missing from the tracked tree");
        if (mine->draw != record.draw) fail(id, record, "is drawn as " + mine->draw + " in the tracked tree");
        for (const auto& member : record.props) {
            const foundation::Value* value = mine->props.find(member.key);
            if (!value || !(*value == member.value)) {
                fail(id, record, "property " + member.key + ": tracked " + describe(value) + ", walked " + describe(&member.value));
            }
        }
        for (const auto& member : mine->props) {
            if (!record.props.contains(member.key)) fail(id, record, "property " + member.key + ": tracked " + describe(&member.value) + ", walked (absent)");
        }
        if (mine->children != record.children) fail(id, record, "children: tracked " + foundation::toJSON(idList(mine->children)) + ", walked " + foundation::toJSON(idList(record.children)));
        if (mine->controller != record.controller) fail(id, record, "controller: tracked " + std::to_string(mine->controller) + ", walked " + std::to_string(record.controller));
        if (mine->reached != record.reached) fail(id, record, "toolbar items differ");
    }
    for (const auto& [id, record] : tracked.nodes) {
        if (!walked.find(id)) fail(id, record, "is in the tracked tree but no longer in the window");
    }
}

TrackedTree::TrackedTree(ui::Window& window) : window_(&window), reader_(ui::ChangeLog::shared().open()) {}

TrackedTree::~TrackedTree() { ui::ChangeLog::shared().close(reader_); }

const Snapshot& TrackedTree::snapshot() {
    if (!taken_) frame();
    return snapshot_;
}

bool TrackedTree::due() const {
    ui::Window* window = window_.get();
    if (!window) return false;
    return !taken_ || ui::ChangeLog::shared().pending(reader_) || untracked_ > 0 || window->needsLayout();
}

std::optional<foundation::Value> TrackedTree::frame() {
    ui::Window* window = window_.get();
    if (!window) return std::nullopt;
    auto& log = ui::ChangeLog::shared();
    lastEncoded_ = 0;
    lastLaidOut_ = false;
    std::optional<foundation::Value> patch;
    if (!taken_) {
        taken_ = true;
        window->layoutIfNeeded();
        lastLaidOut_ = true;
        log.take(reader_);
        snapshot_ = Snapshot{};
        snapshot_.root = window->identity();
        walk({{window}}, snapshot_, nullptr);
        lastEncoded_ = snapshot_.nodes.size();
        everyFrame_.clear();
        untracked_ = 0;
        references_.clear();
        for (const auto& [id, record] : snapshot_.nodes) {
            if (record.everyFrame) everyFrame_.push_back(id);
            if (record.untracked) untracked_ += 1;
            countReferences(record, +1, nullptr);
        }
    } else if (log.pending(reader_) || untracked_ > 0 || window->needsLayout()) {
        patch = update(*window);
    }
    if (frameCheck()) {
        compareSnapshots(snapshot_, *takeSnapshot(*window));
        // The whole walk lays the whole window out, which a frame without the check would not: what it marks on
        // the way (a frame set and set back) is not a change of the app's, and a change it did make shows as a
        // difference on the next frame's check.
        log.take(reader_);
    }
    return patch;
}

void TrackedTree::countReferences(const NodeRecord& record, int by, std::vector<NodeID>* unreferenced) {
    const auto count = [&](NodeID id) {
        if (!id) return;
        std::uint32_t& references = references_[id];
        if (by > 0) {
            references += 1;
        } else if (references > 0 && --references == 0 && unreferenced) {
            unreferenced->push_back(id);
        }
    };
    for (NodeID child : record.children) count(child);
    count(record.controller);
    for (NodeID reached : record.reached) count(reached);
}

std::optional<foundation::Value> TrackedTree::update(ui::Window& window) {
    auto& log = ui::ChangeLog::shared();
    // What the derived kinds read follows from other objects' changes: without a mark or a layout asked for,
    // only the classes that do not mark are encoded again.
    const bool marked = log.pending(reader_) || window.needsLayout();
    // Views of classes that do not mark their changes may have changed what their layout depends on too: marked,
    // they ask for layout (and so does the view that places them, where they are no subview of it).
    for (NodeID id : everyFrame_) {
        const NodeRecord& record = snapshot_.nodes.at(id);
        if (const ui::Node* node = record.node.get(); node && record.untracked && classInfo(*node).isView) node->markChanged();
    }
    // What layout changes marks too.
    window.layoutIfNeeded();
    lastLaidOut_ = true;
    std::vector<NodeID> todo;
    std::vector<NodeID> loggedEveryFrame;
    for (ui::Node* node : log.take(reader_)) {
        const NodeID id = node->identity();
        auto found = snapshot_.nodes.find(id);
        if (found == snapshot_.nodes.end()) continue;
        todo.push_back(id);
        if (found->second.everyFrame) loggedEveryFrame.push_back(id);
    }
    // The kinds that draw what other objects hold: those that do not mark at all on every frame; the others,
    // once anything was marked, where what they derive differs from their record.
    for (NodeID id : everyFrame_) {
        if (std::find(loggedEveryFrame.begin(), loggedEveryFrame.end(), id) != loggedEveryFrame.end()) continue;
        const NodeRecord& record = snapshot_.nodes.at(id);
        const ui::Node* node = record.node.get();
        if (record.untracked) {
            todo.push_back(id);
            continue;
        }
        if (!marked || !node) continue;
        const ClassInfo& info = classInfo(*node);
        if (info.derivedOnly && sameDerived(*node, record.derived)) continue;
        todo.push_back(id);
    }

    foundation::Array set, children;
    std::vector<Edge> next, fresh;
    // Nodes no record led to any more once a record was replaced (some may be led to again by a later one).
    std::vector<NodeID> unreferenced;
    for (NodeID id : todo) {
        auto found = snapshot_.nodes.find(id);
        if (found == snapshot_.nodes.end()) continue;
        NodeRecord& old = found->second;
        const ui::Node* node = old.node.get();
        // Gone: the node that held it changed too, and the sweep below drops it.
        if (!node) continue;
        const ui::View* rootView = old.rootView ? dynamic_cast<const ui::View*>(snapshot_.node(old.rootView)) : nullptr;
        next.clear();
        NodeRecord record = recordOf(*node, classInfo(*node), rootView, snapshot_, next);
        lastEncoded_ += 1;
        foundation::Object changed;
        foundation::Array unset;
        for (const auto& member : record.props) {
            const foundation::Value* previous = old.props.find(member.key);
            if (!previous || !(*previous == member.value)) changed.set(member.key, member.value);
        }
        for (const auto& member : old.props) {
            if (!record.props.contains(member.key)) unset.emplace_back(member.key);
        }
        if (!changed.empty() || !unset.empty()) {
            foundation::Object entry{{"id", static_cast<std::int64_t>(id)}, {"props", std::move(changed)}};
            if (!unset.empty()) entry.set("unset", std::move(unset));
            set.emplace_back(std::move(entry));
        }
        if (old.children != record.children || old.controller != record.controller) {
            foundation::Object entry{{"id", static_cast<std::int64_t>(id)}, {"children", idList(record.children)}};
            if (record.controller) entry.set("ctrl", static_cast<std::int64_t>(record.controller));
            children.emplace_back(std::move(entry));
        }
        if (old.children != record.children || old.controller != record.controller || old.reached != record.reached) {
            // The new references first, so that a node the record still leads to is never counted unreferenced.
            countReferences(record, +1, nullptr);
            countReferences(old, -1, &unreferenced);
        }
        for (const Edge& edge : next) {
            if (!snapshot_.nodes.contains(edge.node->identity())) fresh.push_back(edge);
        }
        old = std::move(record);
    }
    // Subtrees that became reachable go whole.
    std::vector<NodeID> added;
    if (!fresh.empty()) {
        walk(std::move(fresh), snapshot_, &added);
        lastEncoded_ += added.size();
        for (NodeID id : added) countReferences(snapshot_.nodes.at(id), +1, nullptr);
    }
    // Those no record leads to any more are dropped, with what only they led to.
    foundation::Array removed;
    while (!unreferenced.empty()) {
        const NodeID id = unreferenced.back();
        unreferenced.pop_back();
        if (id == snapshot_.root) continue;
        if (auto references = references_.find(id); references != references_.end() && references->second > 0) continue;
        auto found = snapshot_.nodes.find(id);
        if (found == snapshot_.nodes.end()) continue;
        countReferences(found->second, -1, &unreferenced);
        references_.erase(id);
        if (auto place = std::find(added.begin(), added.end(), id); place != added.end()) {
            added.erase(place);
        } else {
            if (found->second.everyFrame) std::erase(everyFrame_, id);
            if (found->second.untracked) untracked_ -= 1;
            removed.emplace_back(static_cast<std::int64_t>(id));
        }
        snapshot_.pages.erase(id);
        snapshot_.nodes.erase(found);
    }
    for (NodeID id : added) {
        const NodeRecord& record = snapshot_.nodes.at(id);
        if (record.everyFrame) everyFrame_.push_back(id);
        if (record.untracked) untracked_ += 1;
    }
    foundation::Array add;
    for (NodeID id : added) add.push_back(encodeNode(id, snapshot_.nodes.at(id)));
    if (add.empty() && removed.empty() && set.empty() && children.empty()) return std::nullopt;
    foundation::Object result{{"type", "patch"}};
    if (!removed.empty()) result.set("remove", std::move(removed));
    if (!add.empty()) result.set("add", std::move(add));
    if (!set.empty()) result.set("set", std::move(set));
    if (!children.empty()) result.set("children", std::move(children));
    return foundation::Value(std::move(result));
}

foundation::Value encodePalette() {
    auto& catalog = ui::ColorCatalog::shared();
    foundation::Object light, dark;
    auto add = [&](const std::string& name, const std::string& key) {
        if (auto value = catalog.lookup(name, ui::UserInterfaceStyle::light)) light.set(key, rgba(*value));
        if (auto value = catalog.lookup(name, ui::UserInterfaceStyle::dark)) dark.set(key, rgba(*value));
    };
    for (const auto& name : catalog.systemNames()) add(name, name);
    for (const auto& name : catalog.names()) add("asset:" + name, "asset:" + name);
    return foundation::Object{{"light", std::move(light)}, {"dark", std::move(dark)}};
}

}  // namespace webui
