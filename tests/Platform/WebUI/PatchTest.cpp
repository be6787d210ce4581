// What the app changes after a node was drawn reaches the page: against the gallery (one node of every kind the
// page draws), every property its "Change Everything" command changes is in the patch that follows, set to the
// node's new value or listed as unset, and the tab bar's selection follows its controller.
#include <gtest/gtest.h>

#include <set>

#include "Gallery.h"
#include "Platform/UI/MainQueue.h"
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
    // node, property, whether the change removes it
    struct Change {
        const char* node;
        const char* key;
        bool removed = false;
    };
    const std::vector<Change> changes = {
        {"swatch", "backgroundColor"}, {"swatch", "alpha"}, {"swatch", "tintColor"}, {"swatch", "borderWidth"},
        {"swatch", "borderColor"}, {"swatch", "cornerRadius"}, {"swatch", "accessibilityLabel"}, {"hideable", "hidden"},
        {"status", "attributedText"}, {"status", "text", true}, {"status", "textColor"}, {"status", "font"},
        {"status", "textAlignment"}, {"status", "numberOfLines"}, {"detail", "text"}, {"detail", "attributedText", true},
        {"image", "image"}, {"image", "tintColor"}, {"spinner", "animating"},
        {"send", "title"}, {"send", "attributedTitle"}, {"send", "image"}, {"send", "enabled"}, {"send", "selected"},
        {"options", "title"}, {"options", "configuration"}, {"options", "baseBackgroundColor"},
        {"options", "baseForegroundColor"}, {"options", "hasMenu"},
        {"capture", "on"}, {"capture", "enabled"}, {"count", "value"}, {"count", "minimumValue"}, {"count", "maximumValue"},
        {"retries", "enabled"},
        {"host", "text"}, {"host", "placeholder"}, {"host", "enabled"}, {"host", "font"}, {"host", "textColor"},
        {"host", "clearButton"}, {"password", "secure"}, {"search", "placeholder"}, {"searchField", "text"},
        {"table", "editing"}, {"table", "rowCounts"}, {"list", "items"},
        {"refresh", "title"}, {"refresh", "style"}, {"refresh", "selected"}, {"favorite", "image"}, {"favorite", "enabled"},
        {"archive", "hidden"}, {"navigationItem", "rightItems"}, {"screen", "title"}, {"exportItem", "title"},
        {"firstTab", "title"}, {"firstTab", "badgeValue", true}, {"secondTab", "badgeValue"},
        {"sheetPresentation", "detents"}, {"sheetPresentation", "selectedDetent"},
        {"notes", "editable"}, {"notes", "text"}, {"notes", "font"}, {"notes", "textColor"},
        {"code", "attributedText"}, {"code", "text"}, {"code", "font"}, {"web", "page"},
        {"alert", "title"}, {"alert", "message", true}, {"alertAction", "enabled"}, {"alertField", "text"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(std::string(change.node) + "." + change.key);
        ASSERT_TRUE(nodes.contains(change.node));
        const std::uint64_t id = nodes.at(change.node)->identity();
        const Object* entry = entryFor(patch, "set", id);
        ASSERT_NE(entry, nullptr) << "the node is not in the patch";
        if (change.removed) {
            const Value* unset = entry->find("unset");
            ASSERT_NE(unset, nullptr);
            const auto& keys = *unset->get<Array>();
            EXPECT_NE(std::find(keys.begin(), keys.end(), Value(change.key)), keys.end());
            continue;
        }
        const Value* value = entry->find("props")->get<Object>()->find(change.key);
        ASSERT_NE(value, nullptr) << "the property is not in the patch";
        EXPECT_EQ(*value, *after->find(id)->props.find(change.key));
    }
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

// A frame encodes the nodes marked since the last one and the kinds encoded on every frame, not the others;
// a subtree added goes whole and one taken away is dropped from the tree.
TEST_F(PatchTest, AFrameEncodesTheMarkedNodesTakesNewSubtreesWholeAndDropsRemovedOnes) {
    webui::TrackedTree tree(*gallery.window);
    tree.frame();
    tree.frame();
    const std::size_t everyFrame = tree.lastEncoded();
    ASSERT_LT(everyFrame, tree.snapshot().nodes.size());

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
