#include "Platform/UI/Serialization.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using foundation::Value;

class HostsController : public ui::TableViewController {
public:
    void viewDidLoad() override {
        setTitle("Hosts");
        tableView().registerClass<ui::TableViewCell>("cell");
        navigationItem().setRightBarButtonItem(
            ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::add, nullptr, "add:"));
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText(ip.row == 0 ? "example.com" : "api.example.com");
        return cell;
    }
};

// Every node of the tree with its kind, depth first.
void collect(const Value& node, std::vector<std::pair<std::int64_t, std::string>>& out) {
    const auto& object = *node.get<foundation::Object>();
    if (object.contains("ref")) return;
    out.push_back({*object.find("id")->get<std::int64_t>(), *object.find("kind")->get<std::string>()});
    if (const Value* controller = object.find("controller")) collect(*controller, out);
    for (const Value& child : *object.find("children")->get<foundation::Array>()) collect(child, out);
}

class SerializationTest : public WindowFixture {};

TEST_F(SerializationTest, ASampleScreenTreeSerialisesWithStableIdentities) {
    auto hosts = std::make_shared<HostsController>();
    auto navigation = show(std::make_shared<ui::NavigationController>(hosts));
    auto alert = ui::AlertController::make("Add Host", std::nullopt, ui::AlertController::Style::alert);
    alert->addAction(ui::AlertAction::make("OK", ui::AlertAction::Style::standard));
    navigation->present(alert, false);

    const std::string json = ui::serializeToJSON(*window);
    EXPECT_EQ(ui::serializeToJSON(*window), json) << "serialising does not change the tree";

    std::vector<std::pair<std::int64_t, std::string>> nodes;
    collect(foundation::parseJSON(json), nodes);
    auto identityOf = [&](const std::string& kind) {
        for (const auto& [id, k] : nodes) {
            if (k == kind) return id;
        }
        return std::int64_t{-1};
    };
    EXPECT_EQ(identityOf("Window"), static_cast<std::int64_t>(window->identity()));
    EXPECT_EQ(identityOf("NavigationController"), static_cast<std::int64_t>(navigation->identity()));
    EXPECT_EQ(identityOf("TableView"), static_cast<std::int64_t>(hosts->tableView().identity()));
    EXPECT_EQ(identityOf("AlertController"), static_cast<std::int64_t>(alert->identity()));
    for (const char* kind : {"NavigationBar", "NavigationItem", "BarButtonItem", "TableViewCell", "Label", "AlertAction"}) {
        EXPECT_NE(identityOf(kind), -1) << kind;
    }
    EXPECT_NE(json.find("\"text\":\"api.example.com\""), std::string::npos);
    EXPECT_NE(json.find("\"title\":\"Hosts\""), std::string::npos);
}

TEST(StackViewLayoutTest, ConstrainedPanesKeepTheirLengthsAndFreeOnesShareTheRest) {
    auto container = std::make_shared<ui::View>(ui::CGRect::make(0, 0, 300, 600));
    auto stack = std::make_shared<ui::StackView>();
    stack->axis = ui::LayoutAxis::vertical;
    auto fixed = std::make_shared<ui::View>(), fraction = std::make_shared<ui::View>(), free = std::make_shared<ui::View>();
    for (const auto& pane : {fixed, fraction, free}) stack->addArrangedSubview(pane);
    container->addSubview(stack);
    ui::LayoutConstraint::activate({
        stack->topAnchor().constraint(container->safeAreaLayoutGuide().topAnchor()),
        stack->bottomAnchor().constraint(container->safeAreaLayoutGuide().bottomAnchor()),
        stack->leadingAnchor().constraint(container->leadingAnchor()),
        stack->trailingAnchor().constraint(container->trailingAnchor()),
        fixed->heightAnchor().constraint(100),
        fraction->heightAnchor().constraint(container->safeAreaLayoutGuide().heightAnchor(), 0.25, 0),
    });
    container->setSafeAreaInsets({40, 0, 0, 0});
    container->layoutIfNeeded();
    EXPECT_EQ(stack->frame, ui::CGRect::make(0, 40, 300, 560));
    EXPECT_EQ(fixed->frame, ui::CGRect::make(0, 0, 300, 100));
    EXPECT_EQ(fraction->frame, ui::CGRect::make(0, 100, 300, 140));
    EXPECT_EQ(free->frame, ui::CGRect::make(0, 240, 300, 320));

    fixed->isHidden = true;
    container->layoutIfNeeded();
    EXPECT_EQ(free->frame.size.height, 420) << "a hidden pane leaves its length to the free one";
}

}  // namespace

namespace {

// A grouped list with a titled header and footer in each of its two sections.
class SectionsController : public ui::TableViewController {
public:
    SectionsController() : ui::TableViewController(ui::TableViewStyle::insetGrouped) {}
    void viewDidLoad() override { tableView().registerClass<ui::TableViewCell>("cell"); }
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override { return "Header " + std::to_string(section); }
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override { return "Footer " + std::to_string(section); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText("Row");
        return cell;
    }
};

// The properties of a node as serialised.
const foundation::Object& propertiesOf(const Value& tree) { return *tree.get<foundation::Object>()->find("properties")->get<foundation::Object>(); }

}  // namespace

TEST_F(SerializationTest, WhatAssistiveTechnologyIsToldTravelsWithTheTree) {
    ui::Label label;
    label.accessibilityValue = "3 of 10";
    label.accessibilityTraits = ui::AccessibilityTraits::selected | ui::AccessibilityTraits::header;
    const Value tree = ui::serialize(label);
    const foundation::Object& told = propertiesOf(tree);
    EXPECT_EQ(*told.find("accessibilityValue")->get<std::string>(), "3 of 10");
    const auto& traits = *told.find("accessibilityTraits")->get<foundation::Array>();
    ASSERT_EQ(traits.size(), 2u);
    EXPECT_EQ(*traits[0].get<std::string>(), "selected");
    EXPECT_EQ(*traits[1].get<std::string>(), "header");
    label.accessibilityTraits = ui::withTrait(label.accessibilityTraits, ui::AccessibilityTraits::selected, false);
    label.accessibilityTraits = ui::withTrait(label.accessibilityTraits, ui::AccessibilityTraits::header, false);
    EXPECT_EQ(propertiesOf(ui::serialize(label)).find("accessibilityTraits"), nullptr) << "no traits, no key";

    // A table says which of its views heads or ends which section.
    auto sections = show(std::make_shared<SectionsController>());
    window->layoutIfNeeded();
    ui::TableView& table = sections->tableView();
    const Value tableTree = ui::serialize(table);
    const auto* placed = propertiesOf(tableTree).find("sectionViews");
    ASSERT_NE(placed, nullptr);
    std::set<std::tuple<std::string, std::int64_t, std::string>> seen;
    for (const Value& entry : *placed->get<foundation::Array>()) {
        const auto& view = *entry.get<foundation::Array>();
        const auto id = *view[0].get<std::int64_t>();
        for (const auto& subview : table.subviews()) {
            if (static_cast<std::int64_t>(subview->identity()) != id) continue;
            std::vector<std::string> texts;
            subview->collectTexts(texts);
            seen.insert({texts.empty() ? "" : texts.front(), *view[1].get<std::int64_t>(), *view[2].get<std::string>()});
        }
    }
    EXPECT_EQ(seen, (std::set<std::tuple<std::string, std::int64_t, std::string>>{
                        {"Header 0", 0, "header"}, {"Footer 0", 0, "footer"}, {"Header 1", 1, "header"}, {"Footer 1", 1, "footer"}}));

    // The window is called after what its scene is called.
    auto scene = std::make_shared<ui::WindowScene>();
    scene->addWindow(window);
    EXPECT_EQ(propertiesOf(ui::serialize(*window)).find("title"), nullptr);
    scene->title = "Project";
    const Value titled = ui::serialize(*window);
    EXPECT_EQ(*propertiesOf(titled).find("title")->get<std::string>(), "Project");
}

TEST(AccessibilityTest, AnnouncementsGoToTheListenerAndTheLatestAreKept) {
    ui::Accessibility::clearAnnouncements();
    std::vector<std::string> heard;
    ui::Accessibility::setListener([&](const std::string& text) { heard.push_back(text); });
    ui::Accessibility::post(ui::AccessibilityNotification::announcement, "Proxy Enabled");
    ui::Accessibility::post(ui::AccessibilityNotification::announcement, "");
    EXPECT_EQ(heard, std::vector<std::string>{"Proxy Enabled"}) << "nothing to say, nothing said";
    ui::Accessibility::setListener(nullptr);
    for (int i = 0; i < 100; ++i) ui::Accessibility::post(ui::AccessibilityNotification::announcement, std::to_string(i));
    const auto& kept = ui::Accessibility::announcements();
    ASSERT_EQ(kept.size(), ui::Accessibility::kept);
    EXPECT_EQ(kept.front(), "36");
    EXPECT_EQ(kept.back(), "99");
    EXPECT_EQ(heard.size(), 1u) << "without a listener they are only kept";
    ui::Accessibility::clearAnnouncements();
}
