// The tree the page draws and the actions it sends, on the main thread without a server: what a reset holds,
// that patches carry only what changed, that tables send only rows near their viewport, that the page's
// actions become the layer's user actions, and that menus are named by identity and follow their deferred
// elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "DemoWindow.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/DiffableDataSource.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/WebUI/Actions.h"
#include "Platform/WebUI/Snapshot.h"

namespace {

using foundation::Array;
using foundation::Object;
using foundation::Value;

class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        demo = demo::makeDemo({.rows = 2000});
        demo.window->layoutIfNeeded();
        context.window = demo.window.get();
        context.log = [this](const std::string& line) { told.push_back(line); };
    }
    void TearDown() override {
        EXPECT_TRUE(told.empty()) << "actions not performed that the test did not expect:\n" << testing::PrintToString(told);
        demo.window->setRootViewController(nullptr);
        ui::MainQueue::shared().reset();
    }

    std::shared_ptr<const webui::Snapshot> snapshot() { return webui::takeSnapshot(*demo.window); }

    // The first node drawn as `draw` whose property `key` is `value` (any such node without a key).
    webui::NodeID find(const webui::Snapshot& s, const std::string& draw, const std::string& key = "",
                       const std::string& value = "") {
        for (const auto& [id, record] : s.nodes) {
            if (record.draw != draw) continue;
            if (key.empty()) return id;
            const Value* v = record.props.find(key);
            if (v && v->get<std::string>() && *v->get<std::string>() == value) return id;
        }
        return 0;
    }

    std::optional<Value> act(Object action) {
        auto s = snapshot();
        auto answer = webui::performAction(action, *s, context);
        ui::MainQueue::shared().drain();
        return answer;
    }

    std::vector<int> displayedRows(const webui::Snapshot& s) {
        std::vector<int> rows;
        for (const auto& [id, record] : s.nodes) {
            if (record.draw != "TableViewCell") continue;
            const auto* path = record.props.find("indexPath")->get<Array>();
            rows.push_back(static_cast<int>(*(*path)[1].get<std::int64_t>()));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    static std::vector<std::string> titles(const Value& menu) {
        std::vector<std::string> result;
        for (const Value& entry : *menu.get<Object>()->find("entries")->get<Array>()) {
            if (const Value* title = entry.get<Object>()->find("title")) result.push_back(*title->get<std::string>());
        }
        return result;
    }

    // A menu's entries as lines: "title [key input modifiers] [state] [image] [flags]", "---" for separators
    // and "[header]" for the titles of inline groups.
    static std::vector<std::string> lines(const Value& menu) {
        std::vector<std::string> result;
        for (const Value& value : *menu.get<Object>()->find("entries")->get<Array>()) {
            const Object& entry = *value.get<Object>();
            if (entry.contains("separator")) {
                result.push_back("---");
                continue;
            }
            if (const Value* header = entry.find("header")) {
                result.push_back("[" + *header->get<std::string>() + "]");
                continue;
            }
            std::string line = *entry.find("title")->get<std::string>();
            if (const Value* key = entry.find("key")) {
                line += " key " + *key->get<Object>()->find("input")->get<std::string>() + " " +
                        std::to_string(*key->get<Object>()->find("modifiers")->get<std::int64_t>());
            }
            if (const Value* state = entry.find("state")) line += " " + *state->get<std::string>();
            if (const Value* image = entry.find("image")) line += " " + image->get<std::string>()->substr(image->get<std::string>()->find(':') + 1);
            for (const char* flag : {"disabled", "destructive", "submenu", "loading"}) {
                if (entry.contains(flag)) line += std::string(" ") + flag;
            }
            result.push_back(line);
        }
        return result;
    }

    // The identity of the entry with a title, as the page names it.
    static std::int64_t entryID(const Value& menu, const std::string& title) {
        for (const Value& entry : *menu.get<Object>()->find("entries")->get<Array>()) {
            const Value* t = entry.get<Object>()->find("title");
            if (t && *t->get<std::string>() == title) return *entry.get<Object>()->find("id")->get<std::int64_t>();
        }
        ADD_FAILURE() << "no entry " << title;
        return 0;
    }

    // The row a cell showed in a frame, as the page names it back: its item, and its place then.
    struct Drawn {
        std::int64_t item = 0;
        int row = 0;
    };
    Drawn drawn(const webui::Snapshot& s, const std::string& text) {
        std::function<bool(webui::NodeID)> shows = [&](webui::NodeID id) {
            const webui::NodeRecord* node = s.find(id);
            if (!node) return false;
            const Value* t = node->props.find("text");
            if (t && t->get<std::string>() && *t->get<std::string>() == text) return true;
            return std::any_of(node->children.begin(), node->children.end(), shows);
        };
        for (const auto& [id, record] : s.nodes) {
            if (record.draw != "TableViewCell" || !shows(id)) continue;
            const Value* item = record.props.find("item");
            if (!item) ADD_FAILURE() << text << " is drawn without its item";
            const auto& path = *record.props.find("indexPath")->get<Array>();
            return {item ? *item->get<std::int64_t>() : -1, static_cast<int>(*path[1].get<std::int64_t>())};
        }
        ADD_FAILURE() << "no row " << text << " drawn";
        return {};
    }
    // An action on a row as a page that drew `frame` sends it.
    std::optional<Value> actOn(const webui::Snapshot& frame, webui::NodeID table, const Drawn& row, const std::string& what,
                               Object fields = {}) {
        fields.set("node", static_cast<std::int64_t>(table));
        fields.set("do", what);
        fields.set("section", 0);
        fields.set("row", row.row);
        fields.set("item", row.item);
        auto answer = webui::performAction(fields, frame, context);
        ui::MainQueue::shared().drain();
        return answer;
    }

    // The line told about the one action not performed since the last call, which must name `reason`.
    void expectRefused(const std::string& reason) {
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_NE(told[0].find(reason), std::string::npos) << told[0];
        told.clear();
    }

    demo::Demo demo;
    webui::ActionContext context;
    // What the actions not performed told, one line each.
    std::vector<std::string> told;
};

TEST_F(ProtocolTest, ResetDrawsEveryNodeAsItsToolkitClassWithTheTablesDisplayedRowsOnly) {
    auto s = snapshot();
    Value reset = webui::encodeReset(*s);
    const auto& nodes = *reset.get<Object>()->find("nodes")->get<Array>();
    std::set<std::string> kinds;
    for (const Value& node : nodes) kinds.insert(*node.get<Object>()->find("draw")->get<std::string>());
    for (const char* kind : {"Window", "NavigationController", "NavigationBar", "NavigationItem", "BarButtonItem", "TableView",
                             "TableViewCell", "Switch", "Stepper", "TextField", "Button", "StackView", "Label"}) {
        EXPECT_TRUE(kinds.contains(kind)) << kind;
    }
    // The screen's own class is kept beside the class it is drawn as.
    const auto* controller = s->find(demo.controllerIdentity());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->kind, "DemoController");
    EXPECT_EQ(controller->draw, "ViewController");
    // 2,000 rows, of which only those within half a viewport of the screen are drawn.
    const auto rows = displayedRows(*s);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0);
    EXPECT_LT(rows.size(), 40u);
}

TEST_F(ProtocolTest, PatchesCarryOnlyTheChangedPropertiesOfTheNodesThatChanged) {
    auto before = snapshot();
    EXPECT_FALSE(webui::encodePatch(*before, *before));
    const webui::NodeID toggle = find(*before, "Switch");
    act(Object{{"node", static_cast<std::int64_t>(toggle)}, {"do", "toggle"}});
    auto after = snapshot();
    auto patch = webui::encodePatch(*before, *after);
    ASSERT_TRUE(patch);
    const Object& p = *patch->get<Object>();
    EXPECT_FALSE(p.contains("add"));
    EXPECT_FALSE(p.contains("remove"));
    const auto& set = *p.find("set")->get<Array>();
    ASSERT_EQ(set.size(), 1u) << foundation::toJSON(*patch);
    EXPECT_EQ(foundation::toJSON(set[0]), R"({"id":)" + std::to_string(toggle) + R"(,"props":{"on":true}})");
    EXPECT_EQ(demo.events().back(), "switch on");
}

TEST_F(ProtocolTest, ScrollingATableSendsTheRowsNearTheNewViewportAndNothingElse) {
    auto before = snapshot();
    const webui::NodeID table = find(*before, "TableView");
    act(Object{{"node", static_cast<std::int64_t>(table)}, {"do", "scroll"}, {"x", 0}, {"y", 44 * 1500}});
    auto after = snapshot();
    const auto rows = displayedRows(*after);
    ASSERT_FALSE(rows.empty());
    EXPECT_GE(rows.front(), 1480);
    EXPECT_LE(rows.back(), 1530);
    // Cells are reused: the patch moves them and changes their texts, and stays small.
    const std::string patch = foundation::toJSON(*webui::encodePatch(*before, *after));
    EXPECT_LT(patch.size(), 40000u);
    EXPECT_NE(patch.find("Row 1501"), std::string::npos);
}

TEST_F(ProtocolTest, EditsArriveInThePagesUnitsAndBecomeTyping) {
    auto s = snapshot();
    const webui::NodeID field = find(*s, "TextField", "placeholder", "Name");
    const auto id = static_cast<std::int64_t>(field);
    // "a😀b": the emoji is two units in the page and four bytes here.
    act(Object{{"node", id}, {"do", "edit"}, {"start", 0}, {"end", 0}, {"text", "a😀b"}});
    act(Object{{"node", id}, {"do", "edit"}, {"start", 3}, {"end", 3}, {"text", "c"}});
    EXPECT_EQ(demo.nameText(), "a😀cb");
    act(Object{{"node", id}, {"do", "edit"}, {"start", 1}, {"end", 3}, {"text", ""}});
    EXPECT_EQ(demo.nameText(), "acb");
    // The caret goes back to the page in its units too.
    auto after = snapshot();
    const auto* record = after->find(field);
    EXPECT_EQ(foundation::toJSON(*record->props.find("selection")), "[1,1]");
    EXPECT_EQ(demo.events().back(), "typed acb");
}

TEST_F(ProtocolTest, ContextMenusAnswerTheirEntriesAndChooseByIdentity) {
    const webui::NodeID table = find(*snapshot(), "TableView");
    auto menu = act(Object{{"node", static_cast<std::int64_t>(table)}, {"do", "rowMenu"}, {"section", 0}, {"row", 1}});
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"Copy URL", "Flag", "Delete"}));
    const auto handle = *menu->get<Object>()->find("handle");
    auto submenu = act(Object{{"node", handle}, {"do", "openMenu"}, {"menu", entryID(*menu, "Flag")}});
    ASSERT_TRUE(submenu);
    EXPECT_EQ(titles(*submenu), std::vector<std::string>{"Red"});
    // An entry that is not in the menu the page was shown does nothing.
    const auto none = demo.events().size();
    act(Object{{"node", handle}, {"do", "chooseMenu"}, {"item", entryID(*menu, "Copy URL") + 1000}});
    expectRefused("is not in the menu shown under handle");
    EXPECT_EQ(demo.events().size(), none);
    act(Object{{"node", handle}, {"do", "chooseMenu"}, {"item", entryID(*submenu, "Red")}});
    EXPECT_EQ(demo.events().back(), "flag red Row 2");
    // Choosing closed the menu: its entries are not chosen again.
    const auto before = demo.events().size();
    act(Object{{"node", handle}, {"do", "chooseMenu"}, {"item", entryID(*submenu, "Red")}});
    expectRefused("no menu is shown under handle " + std::to_string(*handle.get<std::int64_t>()));
    EXPECT_EQ(demo.events().size(), before);
}

TEST_F(ProtocolTest, TheMainMenuOpensByIdentityAndShowsShortcutsStatesImagesAndGroups) {
    demo.window->makeKeyAndVisible();
    auto checked = ui::Action::make("By Name", ui::Image::systemName("chevron.up"), [](ui::Action&) {});
    checked->state = ui::MenuElementState::on;
    auto remove = ui::Action::make("Delete All", ui::Image::systemName("trash"), [](ui::Action&) {});
    remove->attributes = ui::MenuElementAttributes{.destructive = true};
    auto unavailable = ui::KeyCommand::make("Nobody", "nobody:", "n", ui::KeyModifier::command);
    ui::Application::shared().mainMenu = ui::Menu::make(
        "", {ui::Menu::make("Tarnwick", {}),
             ui::Menu::make("Tarnwick",
                            {ui::KeyCommand::make("Reload Rows", "reload:", "r", ui::KeyModifier::command | ui::KeyModifier::shift),
                             unavailable, ui::Menu::make("Sort", {checked}, {.displayInline = true}),
                             ui::Menu::make("", {remove}, {.displayInline = true})})});

    // The menu bar lists both menus of one title, each by its own identity; the empty one says so.
    auto bar = act(Object{{"node", 0}, {"do", "openMenu"}});
    ASSERT_TRUE(bar);
    const auto& menus = *bar->get<Object>()->find("entries")->get<Array>();
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_TRUE(menus[0].get<Object>()->contains("empty"));
    EXPECT_FALSE(menus[1].get<Object>()->contains("empty"));
    const Value second = *menus[1].get<Object>()->find("id");
    EXPECT_NE(second, *menus[0].get<Object>()->find("id"));

    auto opened = act(Object{{"node", 0}, {"do", "openMenu"}, {"menu", second}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(lines(*opened), (std::vector<std::string>{"Reload Rows key r 1179648", "Nobody key n 1048576 disabled", "---",
                                                         "[Sort]", "By Name on chevron.up", "---",
                                                         "Delete All trash destructive"}));
    act(Object{{"node", 0}, {"do", "chooseMenu"}, {"item", entryID(*opened, "Reload Rows")}});
    EXPECT_EQ(demo.events().back(), "reload");
    ui::Application::shared().mainMenu = nullptr;
}

TEST_F(ProtocolTest, ADeferredElementThatDeliversLaterUpdatesTheOpenMenu) {
    ui::DeferredMenuElement::Completion later;
    std::vector<std::string> chosen;
    auto share = ui::Menu::make("Share", {ui::DeferredMenuElement::uncached([&](auto completion) { later = completion; })});
    ui::Application::shared().mainMenu = ui::Menu::make("", {ui::Menu::make("History", {share})});
    auto bar = act(Object{{"node", 0}, {"do", "openMenu"}});
    auto history = act(Object{{"node", 0}, {"do", "openMenu"}, {"menu", entryID(*bar, "History")}});
    auto shown = act(Object{{"node", 0}, {"do", "openMenu"}, {"menu", entryID(*history, "Share")}});
    ASSERT_TRUE(shown);
    EXPECT_EQ(lines(*shown), std::vector<std::string>{"Loading… loading"});
    EXPECT_TRUE(webui::menuUpdates(context).empty());

    later({ui::Action::make("Request Body", std::nullopt, [&](ui::Action& a) { chosen.push_back(a.title); }),
           ui::Action::make("Response Body", std::nullopt, [&](ui::Action& a) { chosen.push_back(a.title); })});
    auto updates = webui::menuUpdates(context);
    ASSERT_EQ(updates.size(), 1u);
    const Object& update = *updates[0].get<Object>();
    EXPECT_TRUE(update.contains("update"));
    EXPECT_EQ(*update.find("menu"), *shown->get<Object>()->find("menu"));
    EXPECT_EQ(titles(updates[0]), (std::vector<std::string>{"Request Body", "Response Body"}));
    EXPECT_TRUE(webui::menuUpdates(context).empty()) << "each delivery is sent once";

    act(Object{{"node", 0}, {"do", "chooseMenu"}, {"item", entryID(updates[0], "Response Body")}});
    EXPECT_EQ(chosen, std::vector<std::string>{"Response Body"});
    ui::Application::shared().mainMenu = nullptr;
}

TEST_F(ProtocolTest, SwipeActionsAreAnsweredThenPerformed) {
    const auto table = static_cast<std::int64_t>(find(*snapshot(), "TableView"));
    auto answer = act(Object{{"node", table}, {"do", "swipe"}, {"section", 0}, {"row", 0}, {"leading", false}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(foundation::toJSON(*answer->get<Object>()->find("actions")), R"([{"title":"Delete","style":"destructive"}])");
    act(Object{{"node", table}, {"do", "swipeAction"}, {"section", 0}, {"row", 0}, {"leading", false}, {"title", "Delete"}});
    EXPECT_EQ(demo.events().back(), "swiped delete Row 1");
    EXPECT_EQ(demo.rowCount(), 1999);
}

TEST_F(ProtocolTest, AlertsSheetsKeyCommandsAndBarItemMenus) {
    auto s = snapshot();
    act(Object{{"node", static_cast<std::int64_t>(find(*s, "Button", "title", "Show Alert"))}, {"do", "tap"}});
    s = snapshot();
    const webui::NodeID alert = find(*s, "AlertController");
    ASSERT_NE(alert, 0u);
    act(Object{{"node", static_cast<std::int64_t>(alert)}, {"do", "alertAction"}, {"title", "Delete"}});
    EXPECT_EQ(demo.events().back(), "alert Delete");
    EXPECT_EQ(find(*snapshot(), "AlertController"), 0u);

    act(Object{{"do", "key"}, {"input", "r"}, {"modifiers", static_cast<std::int64_t>(ui::KeyModifier::command)}});
    EXPECT_EQ(demo.events().back(), "reload");

    s = snapshot();
    webui::NodeID options = 0;
    for (const auto& [id, record] : s->nodes) {
        if (record.draw == "BarButtonItem" && record.props.contains("hasMenu")) options = id;
    }
    auto menu = act(Object{{"node", static_cast<std::int64_t>(options)}, {"do", "tap"}});
    ASSERT_TRUE(menu);
    EXPECT_EQ(titles(*menu), (std::vector<std::string>{"By Number", "More"}));

    act(Object{{"node", static_cast<std::int64_t>(find(*snapshot(), "Button", "title", "Show Sheet"))}, {"do", "tap"}});
    s = snapshot();
    webui::NodeID web = find(*s, "WebView");
    ASSERT_NE(web, 0u);
    // The page's HTML is kept for the sandboxed frame, not sent with the properties.
    EXPECT_FALSE(s->find(web)->props.contains("html"));
    EXPECT_NE(s->pages.at(web).find("Rendered page"), std::string::npos);
}

}  // namespace

// Rows arrive above those the page drew before the person's action reaches the app: the action names the item
// drawn, found where it is now, even beyond the rows the app displays by then; an item gone by then is not
// replaced by its neighbour.
TEST_F(ProtocolTest, ActionsOnRowsActOnTheItemDrawnWhereverItMovedSince) {
    auto frame = snapshot();
    const webui::NodeID table = find(*frame, "TableView");
    const Drawn fourth = drawn(*frame, "Row 4"), sixth = drawn(*frame, "Row 6");
    EXPECT_EQ(fourth.row, 3);
    demo.prependRows(3);
    actOn(*frame, table, fourth, "row");
    EXPECT_EQ(demo.events().back(), "selected Row 4");

    // The menu of the row drawn, and what is chosen in it.
    auto menu = actOn(*frame, table, sixth, "rowMenu");
    ASSERT_TRUE(menu);
    auto submenu = act(Object{{"node", *menu->get<Object>()->find("handle")}, {"do", "openMenu"}, {"menu", entryID(*menu, "Flag")}});
    ASSERT_TRUE(submenu);
    demo.prependRows(2);
    act(Object{{"node", *menu->get<Object>()->find("handle")}, {"do", "chooseMenu"}, {"item", entryID(*submenu, "Red")}});
    EXPECT_EQ(demo.events().back(), "flag red Row 6");

    // Far beyond the rows displayed now: the row is still the one acted on.
    demo.prependRows(200);
    actOn(*frame, table, sixth, "row");
    EXPECT_EQ(demo.events().back(), "selected Row 6");
    auto swipe = actOn(*frame, table, fourth, "swipe", Object{{"leading", false}});
    ASSERT_TRUE(swipe);
    EXPECT_EQ(*swipe->get<Object>()->find("item")->get<std::int64_t>(), fourth.item);
    actOn(*frame, table, fourth, "swipeAction", Object{{"leading", false}, {"title", "Delete"}});
    EXPECT_EQ(demo.events().back(), "swiped delete Row 4");

    // Row 4 is gone: its neighbours are left alone, whatever the page sends.
    const auto before = demo.events().size();
    const auto rows = demo.rowCount();
    actOn(*frame, table, fourth, "row");
    expectRefused("\"row\" on node " + std::to_string(table) + " was not performed: the row of item " + std::to_string(fourth.item) + " is gone");
    actOn(*frame, table, fourth, "fullSwipe", Object{{"leading", false}});
    expectRefused("is gone");
    EXPECT_FALSE(actOn(*frame, table, fourth, "rowMenu"));
    expectRefused("is gone");
    EXPECT_EQ(demo.events().size(), before);
    EXPECT_EQ(demo.rowCount(), rows);
}

// An action the app cannot perform does nothing and says why, on one line; the same action again says nothing
// new. What the page sends is read by kind, with fields of the types that kind takes.
TEST_F(ProtocolTest, ActionsNotPerformedAreToldOnceWithWhy) {
    auto s = snapshot();
    const auto table = static_cast<std::int64_t>(find(*s, "TableView"));
    const auto toggle = static_cast<std::int64_t>(find(*s, "Switch"));
    const auto events = demo.events().size();
    const struct {
        Object action;
        std::string reason;
    } cases[] = {
        {{{"node", toggle}, {"do", "fly"}}, "\"fly\" on node " + std::to_string(toggle) + " was not performed: no action is called so"},
        {{{"node", toggle}}, "its \"do\" is not a text"},
        {{{"node", table}, {"do", "row"}}, "its \"item\" is not a row's item or place"},
        {{{"node", table}, {"do", "row"}, {"section", 0}, {"row", -1}}, "its \"row\" is not a whole number"},
        {{{"node", table}, {"do", "scroll"}, {"x", "ten"}}, "its \"x\" is not a number"},
        {{{"node", table}, {"do", "swipe"}, {"item", 1}, {"leading", "yes"}}, "its \"leading\" is not true or false"},
        {{{"node", 999999}, {"do", "tap"}}, "node 999999 is gone"},
        {{{"node", toggle}, {"do", "increment"}}, "(Switch) takes no \"increment\""},
        {{{"node", table}, {"do", "toggle"}}, "(TableView) takes no \"toggle\""},
        {{{"node", table}, {"do", "row"}, {"section", 0}, {"row", 99999}}, "row 99999 of section 0 is not in the table"},
        {{{"node", 4242}, {"do", "chooseMenu"}, {"item", 1}}, "no menu is shown under handle 4242"},
        {{{"do", "key"}}, "its \"input\" is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(foundation::toJSON(c.action));
        EXPECT_FALSE(act(c.action));
        expectRefused(c.reason);
    }
    // Once: the same action again tells nothing more.
    act(cases[0].action);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(demo.events().size(), events);

    // Behind a modal presentation: the switch under an alert is not toggled, whatever the page sends.
    act(Object{{"node", static_cast<std::int64_t>(find(*snapshot(), "Button", "title", "Show Alert"))}, {"do", "tap"}});
    act(Object{{"node", toggle}, {"do", "toggle"}});
    expectRefused("(Switch) lies behind a modal presentation");
    EXPECT_EQ(demo.events().size(), events);
    // Its size and scroll offset still reach a table behind it.
    act(Object{{"node", table}, {"do", "scroll"}, {"x", 0}, {"y", 44}});
    EXPECT_TRUE(told.empty());
}

namespace {
// A list whose data source names its items, newest on top.
class ItemList : public ui::TableViewController {
public:
    using DataSource = ui::TableViewDiffableDataSource<int, std::string>;
    void viewDidLoad() override {
        ui::TableViewController::viewDidLoad();
        tableView().rowHeight = 44;
        tableView().allowsMultipleSelection = true;
        tableView().registerClass<ui::TableViewCell>("item");
        source = std::make_shared<DataSource>(tableView(), [](ui::TableView& table, const ui::IndexPath& ip, const std::string& item) {
            auto cell = table.dequeueReusableCell("item", ip);
            cell->textLabel()->setText(item);
            return cell;
        });
    }
    void show(const std::vector<std::string>& items) {
        DataSource::Snapshot snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(items);
        source->apply(snapshot);
    }
    std::vector<std::string> selected() {
        std::vector<std::string> result;
        for (const auto& ip : tableView().indexPathsForSelectedRows()) result.push_back(*source->itemIdentifierFor(ip));
        return result;
    }
    std::shared_ptr<DataSource> source;
};

std::vector<std::string> named(const std::string& prefix, int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back(prefix + std::to_string(i));
    return items;
}
}  // namespace

// The same with items the data source names, through diffs and through a change so large it reloads: clicks,
// Ctrl-clicks and Shift-clicks select the items drawn (a range from the item clicked first), never a neighbour.
TEST_F(ProtocolTest, ClicksSelectTheItemsDrawnThroughDiffsAndReloads) {
    auto list = std::make_shared<ItemList>();
    demo.window->setRootViewController(list);
    list->show(named("a", 50));
    auto frame = snapshot();
    const webui::NodeID table = find(*frame, "TableView");
    const Drawn a3 = drawn(*frame, "a3"), a5 = drawn(*frame, "a5"), a6 = drawn(*frame, "a6");

    auto items = named("b", 300);
    for (const auto& item : named("a", 50))
        if (item != "a5") items.push_back(item);
    list->show(items);
    actOn(*frame, table, a3, "row");
    EXPECT_EQ(list->selected(), std::vector<std::string>{"a3"});
    actOn(*frame, table, a5, "row", Object{{"toggle", true}});
    expectRefused("the row of item " + std::to_string(a5.item) + " is gone");
    EXPECT_EQ(list->selected(), std::vector<std::string>{"a3"});

    // Thousands more on top: the list reloads, and the rows drawn before are still found.
    auto more = named("c", 3000);
    more.insert(more.end(), items.begin(), items.end());
    list->show(more);
    actOn(*frame, table, a6, "row", Object{{"extend", true}});
    EXPECT_EQ(list->selected(), (std::vector<std::string>{"a3", "a4", "a6"}));
}
