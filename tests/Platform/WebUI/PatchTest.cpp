// What the app changes after a node was drawn reaches the page: against the gallery (one node of every kind the
// page draws), every property its "Change Everything" command changes is in the patch that follows, set to the
// node's new value or listed as unset, and the tab bar's selection follows its controller.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Gallery.h"
#include "Platform/Documents/DocumentViewController.h"
#include "Platform/Foundation/JSON.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"
#include "Platform/WebKit/WebView.h"
#include "Platform/WebUI/Snapshot.h"

namespace {

using foundation::Array;
using foundation::Object;
using foundation::Value;

// Every frame of these tests is also taken by the whole walk and compared with the tracked tree.
const bool frameCheckOn = (webui::setFrameCheck(true), true);

class PatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::MainQueue::shared().reset();
        gallery = demo::makeGallery();
        gallery.showSheet();
        ui::MainQueue::shared().drain();
        gallery.showAlert();
        ui::MainQueue::shared().drain();
    }
    void TearDown() override {
        gallery.window->setRootViewController(nullptr);
        ui::MainQueue::shared().reset();
    }

    // The patch from the window as it is to the window after `change`, from the nodes the change marked (the
    // frame check compares the tracked tree with the whole walk).
    std::pair<std::shared_ptr<const webui::Snapshot>, Object> patchAfter(const std::function<void()>& change) {
        webui::TrackedTree tree(*gallery.window);
        tree.frame();
        change();
        ui::MainQueue::shared().drain();
        auto patch = tree.frame();
        EXPECT_TRUE(patch);
        return {std::make_shared<webui::Snapshot>(tree.snapshot()), patch ? *patch->get<Object>() : Object{}};
    }

    static const Object* entryFor(const Object& patch, const char* list, std::uint64_t id) {
        const Value* entries = patch.find(list);
        if (!entries) return nullptr;
        for (const Value& entry : *entries->get<Array>()) {
            const Object& object = *entry.get<Object>();
            if (*object.find("id")->get<std::int64_t>() == static_cast<std::int64_t>(id)) return &object;
        }
        return nullptr;
    }

    demo::Gallery gallery;
};

TEST_F(PatchTest, EveryPropertyTheChangeTouchesIsSetOrUnsetInThePatch) {
    const auto nodes = gallery.nodes();
    auto [after, patch] = patchAfter([&] { gallery.changeEverything(); });
    // node, property, and the value the change gives it as the page reads it (JSON); none where it removes it
    struct Change {
        const char* node;
        const char* key;
        const char* value;
    };
    const std::vector<Change> changes = {
        {"swatch", "backgroundColor", R"("systemRedColor")"}, {"swatch", "alpha", "0.5"},
        {"swatch", "tintColor", R"("systemPurpleColor")"}, {"swatch", "borderWidth", "2.0"},
        {"swatch", "borderColor", R"("systemGreenColor")"}, {"swatch", "cornerRadius", "8.0"},
        {"swatch", "accessibilityLabel", R"("Changed Swatch")"}, {"hideable", "hidden", "true"},
        {"status", "attributedText", R"([{"text":"Busy","color":"systemRedColor"},{"text":" now","font":"system 17 bold"}])"},
        {"status", "text", nullptr}, {"status", "textColor", R"("systemOrangeColor")"}, {"status", "font", R"("title2")"},
        {"status", "textAlignment", "2"}, {"status", "numberOfLines", "0"}, {"detail", "text", R"("Plain detail")"},
        {"detail", "attributedText", nullptr},
        {"image", "image", R"("symbol:flag.fill")"}, {"image", "tintColor", R"("systemOrangeColor")"},
        {"spinner", "animating", "false"},
        {"send", "title", R"("Send Again")"}, {"send", "attributedTitle", R"([{"text":"Send Again","color":"systemRedColor"}])"},
        {"send", "image", R"("symbol:arrow.clockwise")"}, {"send", "enabled", "false"}, {"send", "selected", "true"},
        {"options", "title", R"("More Options")"}, {"options", "configuration", "3"},
        {"options", "baseBackgroundColor", R"("systemGreenColor")"}, {"options", "baseForegroundColor", R"("whiteColor")"},
        {"options", "hasMenu", "true"},
        {"capture", "on", "true"}, {"capture", "enabled", "false"}, {"count", "value", "5.0"},
        {"count", "minimumValue", "5.0"}, {"count", "maximumValue", "20.0"}, {"retries", "enabled", "false"},
        {"host", "text", R"("beta.test")"}, {"host", "placeholder", R"("Server")"}, {"host", "enabled", "false"},
        {"host", "font", R"("monospaced 13 regular")"}, {"host", "textColor", R"("systemRedColor")"},
        {"host", "clearButton", R"("always")"}, {"password", "secure", "true"}, {"search", "placeholder", R"("Find")"},
        {"searchField", "text", R"("beta")"}, {"table", "editing", "true"}, {"table", "rowCounts", "[3,1]"},
        {"refresh", "title", R"("Reload")"}, {"refresh", "style", R"("done")"}, {"refresh", "selected", "true"},
        {"favorite", "image", R"("symbol:flag")"}, {"favorite", "enabled", "false"}, {"archive", "hidden", "true"},
        {"screen", "title", R"("Everything Changed")"}, {"exportItem", "title", R"("Export All")"},
        {"firstTab", "title", R"("Everything")"}, {"firstTab", "badgeValue", nullptr}, {"secondTab", "badgeValue", R"("New")"},
        {"sheetPresentation", "detents", R"(["medium"])"}, {"sheetPresentation", "selectedDetent", R"("medium")"},
        {"notes", "editable", "true"}, {"notes", "text", R"("gamma delta")"}, {"notes", "font", R"("monospaced 13 regular")"},
        {"notes", "textColor", R"("systemRedColor")"},
        {"code", "attributedText", R"([{"text":"POST","color":"systemGreenColor"},{"text":" /submit","font":"system 17 bold"}])"},
        {"code", "text", R"("POST /submit")"}, {"code", "font", R"("body")"},
        {"alert", "title", R"("Rename Item")"}, {"alert", "message", nullptr}, {"alertAction", "enabled", "false"},
        {"alertField", "text", R"("Final")"},
    };
    auto changedValue = [&](const char* node, const char* key) -> const Value* {
        const Object* entry = entryFor(patch, "set", nodes.at(node)->identity());
        if (!entry || !entry->find("props")) return nullptr;
        return entry->find("props")->get<Object>()->find(key);
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.node) + "." + change.key);
        ASSERT_TRUE(nodes.contains(change.node));
        const std::uint64_t id = nodes.at(change.node)->identity();
        const Object* entry = entryFor(patch, "set", id);
        ASSERT_NE(entry, nullptr) << "the node is not in the patch";
        if (!change.value) {
            const Value* unset = entry->find("unset");
            ASSERT_NE(unset, nullptr);
            const auto& keys = *unset->get<Array>();
            EXPECT_NE(std::find(keys.begin(), keys.end(), Value(change.key)), keys.end());
            continue;
        }
        const Value* value = changedValue(change.node, change.key);
        ASSERT_NE(value, nullptr) << "the property is not in the patch";
        EXPECT_EQ(*value, foundation::parseJSON(change.value)) << foundation::toJSON(*value);
    }
    // Properties that name other nodes: the bar's items (a third one added), the list's cells by index path, and
    // the web view's page by its text.
    auto identity = [](const ui::Node& node) { return Value(static_cast<std::int64_t>(node.identity())); };
    const Value* rightItems = changedValue("navigationItem", "rightItems");
    ASSERT_NE(rightItems, nullptr);
    const Array& items = *rightItems->get<Array>();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], identity(*nodes.at("favorite")));
    EXPECT_EQ(items[1], identity(*nodes.at("archive")));
    auto& list = dynamic_cast<ui::CollectionView&>(*nodes.at("list"));
    const Value* cells = changedValue("list", "items");
    ASSERT_NE(cells, nullptr);
    const Array firstCell{identity(*list.cellForItemAt({0, 0})), Value(0), Value(0)};
    const Array secondCell{identity(*list.cellForItemAt({0, 1})), Value(0), Value(1)};
    EXPECT_EQ(*cells, Value(Array{Value(firstCell), Value(secondCell)}));
    const Value* page = changedValue("web", "page");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(*page, Value(static_cast<std::int64_t>(std::hash<std::string>{}("<p>Second page</p>") & 0x7fffffffffffffLL)));
    // The toolbar shows the new items: its children follow the controller's toolbar items.
    const Object* toolbar = entryFor(patch, "children", nodes.at("toolbar")->identity());
    ASSERT_NE(toolbar, nullptr);
    const auto& children = *toolbar->find("children")->get<Array>();
    EXPECT_NE(std::find(children.begin(), children.end(), Value(static_cast<std::int64_t>(nodes.at("deleteItem")->identity()))),
              children.end());
}

// What the nodes' encodings carry for other readers and the page never draws is not sent: a table's section
// titles (drawn by its header views) change, and the patch says nothing of them.
TEST_F(PatchTest, PropertiesThePageNeverDrawsAreLeftOut) {
    const auto nodes = gallery.nodes();
    auto [after, patch] = patchAfter([&] { gallery.changeEverything(); });
    const std::uint64_t table = nodes.at("table")->identity();
    for (const char* key : {"headerTitles", "footerTitles", "rowHeight", "tag"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(after->find(table)->props.find(key), nullptr);
        const Object* entry = entryFor(patch, "set", table);
        if (entry && entry->find("props")) {
            EXPECT_EQ(entry->find("props")->get<Object>()->find(key), nullptr);
        }
    }
    // What it draws is there.
    EXPECT_NE(after->find(table)->props.find("rowCounts"), nullptr);
}

// The kind a node is drawn as belongs to its class, worked out once per class: every view and controller of the
// gallery (which has one of each kind the page draws, some of a class first met as another's subclass) is drawn
// as its own class, in every snapshot.
TEST_F(PatchTest, EveryNodeIsDrawnAsItsOwnClass) {
    for (int pass = 0; pass < 2; ++pass) {
        auto snapshot = webui::takeSnapshot(*gallery.window);
        std::set<std::string> kinds;
        for (const auto& [id, record] : snapshot->nodes) {
            ui::Node* node = snapshot->node(id);
            ASSERT_NE(node, nullptr);
            if (!dynamic_cast<ui::View*>(node) && !dynamic_cast<ui::ViewController*>(node)) continue;
            EXPECT_EQ(record.draw, webui::drawKind(*node)) << record.kind;
            kinds.insert(record.draw);
        }
        for (const char* kind : {"TableView", "TableViewCell", "CollectionView", "TextView", "TextField", "Button", "Switch",
                                 "Label", "NavigationBar", "AlertController", "NavigationController", "TabBarController"}) {
            EXPECT_TRUE(kinds.contains(kind)) << kind;
        }
    }
}

TEST_F(PatchTest, TheTabBarsSelectionFollowsItsController) {
    auto [after, patch] = patchAfter([&] { gallery.selectOtherTab(); });
    const Object* entry = entryFor(patch, "set", gallery.nodes().at("tabs")->identity());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry->find("props")->get<Object>()->find("selectedIndex"), Value(std::int64_t{1}));
}

}  // namespace

// A frame encodes the nodes marked since the last one and the kinds encoded on every frame that marks anything,
// not the others; a collection only where which cell shows which item changed. A subtree added goes whole and one
// taken away is dropped from the tree.
TEST_F(PatchTest, AFrameEncodesTheMarkedNodesTakesNewSubtreesWholeAndDropsRemovedOnes) {
    webui::TrackedTree tree(*gallery.window);
    tree.frame();
    tree.frame();
    // The window is of a kind encoded on every frame that marks anything: marking it counts those.
    gallery.window->markChanged();
    tree.frame();
    const std::size_t everyFrame = tree.lastEncoded();
    ASSERT_LT(everyFrame, tree.snapshot().nodes.size());
    std::size_t derivedKinds = 0, collections = 0;
    for (const auto& [id, record] : tree.snapshot().nodes) {
        if (!record.everyFrame) continue;
        derivedKinds += 1;
        if (record.draw == "CollectionView") collections += 1;
    }
    // The kinds encoded on every frame, but the collections, and the view the window's layout marked.
    ASSERT_GT(collections, 0u);
    EXPECT_EQ(everyFrame, derivedKinds - collections + 1);

    auto* swatch = dynamic_cast<ui::View*>(gallery.nodes().at("swatch"));
    ASSERT_TRUE(swatch);
    swatch->backgroundColor = ui::Color::systemGreen();
    auto patch = tree.frame();
    EXPECT_EQ(tree.lastEncoded(), everyFrame + 1);
    ASSERT_TRUE(patch);
    const Object* entry = entryFor(*patch->get<Object>(), "set", swatch->identity());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->find("props")->get<Object>()->contains("backgroundColor"));

    auto box = std::make_shared<ui::View>(ui::CGRect::make(0, 0, 40, 40));
    auto label = std::make_shared<ui::Label>();
    label->setText("Inside");
    box->addSubview(label);
    swatch->addSubview(box);
    patch = tree.frame();
    ASSERT_TRUE(patch);
    const Value* added = patch->get<Object>()->find("add");
    ASSERT_TRUE(added);
    std::set<std::int64_t> ids;
    for (const Value& node : *added->get<Array>()) ids.insert(*node.get<Object>()->find("id")->get<std::int64_t>());
    EXPECT_EQ(ids, (std::set<std::int64_t>{static_cast<std::int64_t>(box->identity()), static_cast<std::int64_t>(label->identity())}));

    box->removeFromSuperview();
    patch = tree.frame();
    ASSERT_TRUE(patch);
    const Value* removed = patch->get<Object>()->find("remove");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->get<Array>()->size(), 2u);
    EXPECT_FALSE(tree.snapshot().find(label->identity()));
}

namespace {

class ThreeRows : public ui::TableViewController {
public:
    void viewDidLoad() override {
        ui::TableViewController::viewDidLoad();
        tableView().registerClass<ui::TableViewCell>("cell");
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return 3; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText("Row " + std::to_string(ip.row));
        return cell;
    }
};

using Changes = std::vector<std::pair<const char*, std::function<void()>>>;

// A settled tree: nothing is due, and a frame sends nothing, encodes nothing and lays nothing out.
void expectSettled(webui::TrackedTree& tree) {
    EXPECT_FALSE(tree.due());
    EXPECT_FALSE(tree.frame());
    EXPECT_EQ(tree.lastEncoded(), 0u);
    EXPECT_FALSE(tree.lastLaidOut());
}

// The first frame draws the whole window; what its layout marked is looked at once more and sends nothing; then
// nothing is encoded.
void drawFirstAndSettle(webui::TrackedTree& tree) {
    tree.frame();
    EXPECT_FALSE(tree.frame());
    expectSettled(tree);
}

// Each change is drawn by the frame that follows it, and the tree is settled again after that frame.
void expectEachDrawnByTheNextFrame(webui::TrackedTree& tree, const Changes& changes) {
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        ui::MainQueue::shared().drain();
        EXPECT_TRUE(tree.frame());
        EXPECT_FALSE(tree.frame());
        expectSettled(tree);
    }
}

}  // namespace

// Controllers, navigation and bar items, bars, tables, text fields and windows mark what they draw: a frame with
// nothing marked encodes nothing, lays nothing out and sends nothing, and each change below is drawn by the
// frame that follows it; with the frame check (which compares every frame with the whole walk) and without it.
TEST_F(PatchTest, AFrameWithNothingMarkedEncodesNothingAndEachChangeIsDrawnByTheNext) {
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "with the frame check" : "without the frame check");
    webui::setFrameCheck(check);
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    auto below = std::make_shared<ui::ViewController>();
    below->setTitle("Below");
    auto top = std::make_shared<ThreeRows>();
    auto navigation = std::make_shared<ui::NavigationController>(below);
    navigation->pushViewController(top, false);
    auto send = ui::BarButtonItem::withTitle("Go", ui::BarButtonItem::Style::plain, nullptr, "go:");
    top->navigationItem().rightBarButtonItems = {send};
    auto field = std::make_shared<ui::TextField>();
    field->frame = ui::CGRect::make(0, 0, 200, 30);
    top->navigationItem().titleView = field;
    top->toolbarItems = {ui::BarButtonItem::withTitle("Stop", ui::BarButtonItem::Style::plain, nullptr, "stop:")};
    navigation->setToolbarHidden(false, false);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    ui::MainQueue::shared().drain();

    webui::TrackedTree tree(*window);
    drawFirstAndSettle(tree);
    const Changes changes{
        {"the title of the controller below (the back button)", [&] { below->setTitle("Earlier"); }},
        {"the top item's title", [&] { top->navigationItem().title = "Rows"; }},
        {"a bar item's title", [&] { send->title = "Send"; }},
        {"a bar item hidden", [&] { send->isHidden = true; }},
        {"the toolbar's items", [&] { top->toolbarItems = {ui::BarButtonItem::withTitle("Resume", ui::BarButtonItem::Style::plain, nullptr, "resume:")}; }},
        {"a field's text", [&] { field->setText("typed"); }},
        {"the first responder", [&] { field->becomeFirstResponder(); }},
        {"typing", [&] { field->insertText("!"); }},
        {"the caret", [&] { field->setSelectedRange({0, 2}); }},
        {"a field's placeholder", [&] { field->placeholder = "Search"; }},
        {"secure entry", [&] { field->isSecureTextEntry = true; }},
        {"the table's row height", [&] { top->tableView().rowHeight = 30; }},
        {"the table's editing", [&] { top->setEditing(true, false); }},
        {"the window's appearance", [&] { window->userSwitchAppearance(ui::UserInterfaceStyle::dark); }},
        {"a push", [&] { navigation->pushViewController(std::make_shared<ui::ViewController>(), false); }},
        {"a pop", [&] { navigation->popViewController(false); }},
    };
    expectEachDrawnByTheNextFrame(tree, changes);
    window->setRootViewController(nullptr);
  }
    webui::setFrameCheck(true);
}

// Menus and their elements, gesture recognizers, drag interactions, a presentation and the document browser mark
// what they draw, as the app's window has them (a document presented over its launch screen, a bar item's menu
// with a submenu and an element built when it opens, a long press and a drag on a view): once the window settled
// a frame encodes nothing, and each change below is drawn by the frame that follows it.
TEST_F(PatchTest, AWindowOfMenusRecognizersAndTheDocumentBrowserEncodesNothingOnceSettled) {
    char folder[] = "/tmp/patch-documents-XXXXXX";
    ASSERT_TRUE(::mkdtemp(folder));
    documents::setUserDocumentsDirectory(std::filesystem::path(folder));
    documents::setDeclaredDocumentTypes({"tarn"});
    std::ofstream(std::filesystem::path(folder) / "First.tarn") << "x";
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "with the frame check" : "without the frame check");
    webui::setFrameCheck(check);
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    auto launch = std::make_shared<documents::DocumentViewController>();
    launch->launchOptions().title = "Projects";
    window->setRootViewController(launch);
    window->makeKeyAndVisible();
    ui::MainQueue::shared().drain();
    auto& browser = *launch->launchOptions().browserViewController();

    auto top = std::make_shared<ThreeRows>();
    auto open = ui::Action::make("Open", std::nullopt, [](ui::Action&) {});
    auto remove = ui::Action::make("Delete", std::nullopt, [](ui::Action&) {});
    auto sort = std::make_shared<ui::Command>("Sort", std::nullopt, "sort:");
    auto later = ui::DeferredMenuElement::uncached([](auto completion) { completion({}); });
    auto more = ui::Menu::make("More", {sort, later});
    auto menu = ui::Menu::make("", {open, remove, more});
    top->navigationItem().rightBarButtonItems = {ui::BarButtonItem::withMenu("Actions", std::nullopt, menu)};
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([](ui::GestureRecognizer&) {});
    top->tableView().addGestureRecognizer(press);
    struct NoItems : ui::Node, ui::DragInteractionDelegate {
        std::string kind() const override { return "NoItems"; }
        std::vector<ui::DragItem> itemsForBeginningSession(ui::DragInteraction&, const ui::DragSession&) override { return {}; }
    };
    auto source = std::make_shared<NoItems>();
    auto drag = std::make_shared<ui::DragInteraction>(source.get());
    top->tableView().addInteraction(drag);
    auto navigation = std::make_shared<ui::NavigationController>(top);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::fullScreen;
    launch->present(navigation, false);
    ui::MainQueue::shared().drain();

    webui::TrackedTree tree(*window);
    drawFirstAndSettle(tree);
    const auto browserItems = [&] { return foundation::toJSON(*tree.snapshot().find(browser.identity())->props.find("items")); };
    EXPECT_EQ(browserItems(), R"([{"name":"First"}])");
    const Changes changes{
        {"an action's title", [&] { open->title = "Open Again"; }},
        {"an action disabled", [&] { open->attributes = ui::MenuElementAttributes{.disabled = true}; }},
        {"an action checked, with its image for that", [&] {
             remove->state = ui::MenuElementState::on;
             remove->selectedImage = ui::Image::systemName("checkmark");
         }},
        {"a command's image", [&] { sort->image = ui::Image::systemName("arrow.up.arrow.down"); }},
        {"a deferred element's title", [&] { later->title = "Loading"; }},
        {"a submenu's children", [&] { more->children = {sort}; }},
        {"a menu's image", [&] { menu->image = ui::Image::systemName("ellipsis"); }},
        {"the long press disabled", [&] { press->isEnabled = false; }},
        {"the drag disabled", [&] { drag->isEnabled = false; }},
        {"a document the browser made", [&] { browser.duplicateDocument(std::filesystem::path(folder) / "First.tarn"); }},
        {"a document another program made, read again", [&] {
             std::ofstream(std::filesystem::path(folder) / "Second.tarn") << "x";
             browser.refreshItems();
         }},
        {"a document loading", [&] {
             browser.transitionController(std::filesystem::path(folder) / "Second.tarn")->loadingProgress = std::make_shared<documents::Progress>();
         }},
        {"the document closed", [&] { launch->dismiss(false); }},
    };
    expectEachDrawnByTheNextFrame(tree, changes);
    EXPECT_EQ(browserItems(), R"([{"name":"First"},{"name":"First 2"},{"name":"Second","loading":true}])");
    window->setRootViewController(nullptr);
    std::filesystem::remove(std::filesystem::path(folder) / "First 2.tarn");
    std::filesystem::remove(std::filesystem::path(folder) / "Second.tarn");
  }
    std::filesystem::remove_all(folder);
    documents::setUserDocumentsDirectory(std::nullopt);
    webui::setFrameCheck(true);
}

// Text views, tab bar controllers, alerts and their actions, the share sheet, sheets, popovers, web views and the
// window's scene mark what they draw, as a viewer beside a history has them (an editable text, a large read-only
// one drawn in parts, a web page, in one of two tabs): once the window settled a frame encodes nothing, and each
// change below is drawn by the frame that follows it.
TEST_F(PatchTest, AWindowOfTextViewsTabsAlertsSheetsAndAWebViewEncodesNothingOnceSettled) {
  for (const bool check : {true, false}) {
    SCOPED_TRACE(check ? "with the frame check" : "without the frame check");
    webui::setFrameCheck(check);
    auto window = std::make_shared<ui::Window>(ui::CGRect::make(0, 0, 1024, 768));
    auto scene = ui::Application::shared().connectScene(nullptr);
    scene->addWindow(window);
    auto viewer = std::make_shared<ui::ViewController>();
    viewer->tabBarItem = std::make_shared<ui::TabBarItem>("Viewer", std::nullopt, 0);
    auto notes = std::make_shared<ui::TextView>();
    notes->frame = ui::CGRect::make(0, 0, 400, 200);
    notes->text = "First line\nSecond line";
    auto body = std::make_shared<ui::TextView>();
    body->frame = ui::CGRect::make(0, 200, 400, 300);
    body->isEditable = false;
    std::string large;
    for (int line = 0; large.size() <= ui::TextView::kLargeTextSize; ++line) large += "line " + std::to_string(line) + "\n";
    body->text = large;
    auto page = std::make_shared<webkit::WebView>(ui::CGRect::make(400, 0, 400, 300));
    page->loadHTMLString("<p>One</p>", std::nullopt);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{notes, body, page}) viewer->view().addSubview(view);
    auto other = std::make_shared<ui::ViewController>();
    other->tabBarItem = std::make_shared<ui::TabBarItem>("Other", std::nullopt, 1);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({viewer, other}, false);
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    ui::MainQueue::shared().drain();

    webui::TrackedTree tree(*window);
    drawFirstAndSettle(tree);
    using Detent = ui::SheetPresentationController::Detent;
    std::shared_ptr<ui::AlertController> alert;
    std::shared_ptr<ui::AlertAction> rename;
    std::shared_ptr<ui::ActivityViewController> share;
    std::shared_ptr<ui::ViewController> sheet, popover;
    const Changes changes{
        {"a text view's text", [&] { notes->text = "Replaced"; }},
        {"the text view first responder", [&] { notes->becomeFirstResponder(); }},
        {"typing", [&] { notes->insertText("!"); }},
        {"the selection", [&] { notes->setSelectedRange({0, 3}); }},
        {"the text's colour and font", [&] {
             notes->textColor = ui::Color::systemGreen();
             notes->font = ui::Font::monospacedSystemFont(12, ui::FontWeight::regular);
         }},
        {"the text's insets", [&] { notes->textContainerInset = ui::EdgeInsets{4, 4, 4, 4}; }},
        {"the text made read-only", [&] { notes->isEditable = false; }},
        {"a large text scrolled", [&] { body->setContentOffset({0, 120}); }},
        {"the part of a large text drawn", [&] { body->setRenderedBlocks(body->largeTextBlocks()->identity, 3, 9); }},
        {"a web view's page", [&] { page->loadHTMLString("<p>Two</p>", std::nullopt); }},
        {"a link followed", [&] { page->userActivateLink("https://example.test/"); }},
        {"a tab's badge", [&] { other->tabBarItem->badgeValue = "2"; }},
        {"another tab", [&] { tabs->userSelectTab(1); }},
        {"the first tab again", [&] { tabs->userSelectTab(0); }},
        {"the scene's title", [&] { scene->title = "Capture"; }},
        {"an alert presented", [&] {
             alert = ui::AlertController::make("Rename", "Enter a name.", ui::AlertController::Style::alert);
             alert->addTextField();
             alert->addAction(ui::AlertAction::make("Cancel", ui::AlertAction::Style::cancel));
             rename = ui::AlertAction::make("Rename", ui::AlertAction::Style::standard);
             alert->addAction(rename);
             tabs->present(alert, false);
         }},
        {"the alert's message", [&] { alert->message = "Names must be unique."; }},
        {"an action disabled", [&] { rename->isEnabled = false; }},
        {"the preferred action", [&] { alert->preferredAction = rename; }},
        {"an action added", [&] { alert->addAction(ui::AlertAction::make("Keep Both", ui::AlertAction::Style::standard)); }},
        {"the alert dismissed", [&] { alert->dismiss(false); }},
        {"the share sheet presented", [&] {
             share = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{{ui::ActivityItem::Kind::text, "GET /"}});
             share->popoverPresentationController()->sourceView = notes.get();
             tabs->present(share, false);
         }},
        {"an activity left out", [&] { share->excludedActivityTypes = {"copyToPasteboard"}; }},
        {"the share sheet dismissed", [&] { share->dismiss(false); }},
        {"a sheet presented", [&] {
             sheet = std::make_shared<ui::ViewController>();
             sheet->modalPresentationStyle = ui::ModalPresentationStyle::pageSheet;
             sheet->sheetPresentationController()->detents = {Detent::medium, Detent::large};
             tabs->present(sheet, false);
         }},
        {"the sheet's detent", [&] { sheet->sheetPresentationController()->selectedDetentIdentifier = Detent::medium; }},
        {"the sheet undimmed", [&] { sheet->sheetPresentationController()->largestUndimmedDetentIdentifier = Detent::medium; }},
        {"the sheet's detents", [&] { sheet->sheetPresentationController()->detents = {Detent::large}; }},
        {"the sheet dismissed", [&] { sheet->dismiss(false); }},
        {"a popover presented", [&] {
             popover = std::make_shared<ui::ViewController>();
             popover->modalPresentationStyle = ui::ModalPresentationStyle::popover;
             popover->preferredContentSize = {200, 120};
             popover->popoverPresentationController()->sourceView = notes.get();
             tabs->present(popover, false);
         }},
        {"the popover dismissed", [&] { popover->dismiss(false); }},
    };
    expectEachDrawnByTheNextFrame(tree, changes);
    window->setRootViewController(nullptr);
    ui::Application::shared().disconnectScene(*scene);
  }
    webui::setFrameCheck(true);
}
