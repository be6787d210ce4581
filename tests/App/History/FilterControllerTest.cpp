#include "App/History/FilterController.h"

#include <gtest/gtest.h>

#include "App/Views/FlagsCell.h"
#include "App/Views/SelectionController.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"
#include "support/TemporaryDirectory.h"

namespace tarn {
namespace {

using ui::IndexPath;

// Hosts the store has seen, answered on a later turn of the main queue as a store's would be.
class SeenHosts : public HostProvider {
public:
    explicit SeenHosts(std::set<std::string> hosts) : hosts_(std::move(hosts)) {}
    void hosts(std::function<void(std::set<std::string>)> completion) override {
        ui::MainQueue::shared().async([completion, hosts = hosts_] { completion(hosts); });
    }

private:
    std::set<std::string> hosts_;
};

class FilterControllerTest : public WindowFixture {
protected:
    void open(Filter filter, Tool tool = Tool::history, std::set<std::string> seen = {}) {
        editor = std::make_shared<FilterController>(std::move(filter), std::make_shared<SeenHosts>(std::move(seen)), tool, settings);
        editor->updating = [this](const Filter& f) { reported.push_back(f); };
        show(std::make_shared<ui::NavigationController>(editor));
        drain();
    }
    ui::TableView& table() { return editor->tableView(); }
    std::vector<std::string> column(int section) {
        std::vector<std::string> rows;
        for (const auto& texts : table().rowTexts(section)) rows.push_back(texts.empty() ? "" : texts.front());
        return rows;
    }
    ui::AlertController& alert() { return *dynamic_cast<ui::AlertController*>(window->presentationChain().back()); }
    void answerPrompt(const std::string& text) {
        ui::TextField& field = *alert().textFields().front();
        field.setText("");
        ui::userType(field, text);
        alert().userTapAction("OK");
        drain();
    }
    bool showAllEnabled() { return editor->navigationItem().leftBarButtonItem()->isEnabled; }

    test::TemporaryDirectory directory;
    Settings settings{std::make_shared<foundation::UserDefaults>(directory / "settings.plist")};
    std::shared_ptr<FilterController> editor;
    std::vector<Filter> reported;
};

TEST_F(FilterControllerTest, TheSectionsFollowTheTool) {
    struct Case {
        Tool tool;
        std::vector<std::string> headers;
    };
    for (const Case& c : {Case{Tool::history, {"Host", "Flag", "MIME type", "Status", "Other"}},
                          Case{Tool::websocket, {"Host", "Direction", "Flag", "Other"}}}) {
        open(Filter::defaultFilter(), c.tool);
        std::vector<std::string> headers;
        for (int s = 0; s < table().numberOfSections(); ++s) headers.push_back(table().headerTitle(s).value_or(""));
        EXPECT_EQ(headers, c.headers);
        EXPECT_EQ(column(0), (std::vector<std::string>{"Select Host from History", "Add Host"}));
        EXPECT_EQ(table().rowTexts(static_cast<int>(c.headers.size()) - 1)[0],
                  (std::vector<std::string>{"Unencrypted HTTP"}));
    }
    EXPECT_EQ(table().rowTexts(1), (std::vector<std::vector<std::string>>{{"\u2190 Incoming"}, {"\u2192 Outgoing"}}));
    EXPECT_EQ(editor->navigationItem().rightBarButtonItem()->systemItem, ui::BarButtonItem::SystemItem::close);
}

TEST_F(FilterControllerTest, EveryToggleReportsTheWholeFilter) {
    open(Filter::defaultFilter());
    EXPECT_FALSE(showAllEnabled());
    ASSERT_EQ(table().rowTexts(3)[1], (std::vector<std::string>{"200", "Successful"}));
    table().userTapRow({3, 1});
    EXPECT_TRUE(showAllEnabled());
    EXPECT_EQ(table().cellForRowAt({3, 1})->imageView()->image->name(), "checkmark.circle.fill");
    // The statuses in the filter are its chosen entries, for a screen reader too: each a toggle of its own,
    // checked or not.
    auto chosen = [&](ui::IndexPath at) { return ui::contains(table().cellForRowAt(at)->accessibilityTraits, ui::AccessibilityTraits::selected); };
    auto toggles = [&](ui::IndexPath at) { return ui::contains(table().cellForRowAt(at)->accessibilityTraits, ui::AccessibilityTraits::toggleButton); };
    EXPECT_TRUE(chosen({3, 1}));
    EXPECT_FALSE(chosen({3, 0}));
    EXPECT_TRUE(toggles({3, 1}));
    EXPECT_TRUE(toggles({3, 0}));
    table().userTapRow({3, 1});
    table().userTapRow({2, 3});  // JSON
    table().scrollToRow({4, 0}, ui::TableViewScrollPosition::middle, false);
    table().userTapRow({4, 0});  // unencrypted only
    ASSERT_EQ(reported.size(), 4u);
    EXPECT_EQ(reported[0].statuses, std::set<Statuses>{Statuses::twoHundreds});
    EXPECT_TRUE(reported[1].statuses.empty()) << "the same row twice leaves the statuses as they were";
    EXPECT_EQ(reported[3].families, std::set<Family>{Family::json});
    EXPECT_TRUE(reported[3].isHTTP);
    EXPECT_EQ(table().rowTexts(2)[3], (std::vector<std::string>{"JSON", "application/json"}));
}

TEST_F(FilterControllerTest, FlagsComeFromTheFlagsCellWithSeveralChosen) {
    open(Filter::defaultFilter());
    auto& flags = dynamic_cast<FlagsCell&>(*table().cellForRowAt({1, 0}));
    flags.buttons[0]->userTap();
    flags.buttons[3]->userTap();
    EXPECT_EQ(reported.back().flags, (std::set<Flag>{Flag::orange, Flag::blue}));
}

TEST_F(FilterControllerTest, TypedHostsAreKeptAsTypedInFileBrowserOrder) {
    Filter filter = Filter::defaultFilter();
    filter.hosts = {{"b10", false}, {"api", true}};
    open(filter);
    EXPECT_EQ(column(0), (std::vector<std::string>{"api", "b10", "Select Host from History", "Add Host"}));

    table().userTapRow({0, 3});
    drain();
    EXPECT_EQ(ui::alertActionTitles(alert()), (std::vector<std::string>{"Cancel", "OK"}));
    answerPrompt("b10");
    EXPECT_EQ(column(0).size(), 4u) << "a listed host is enabled, not added";
    EXPECT_TRUE(reported.back().hosts[0].isEnabled);

    for (const std::string host : {"b9", "API"}) {
        table().userTapRow({0, static_cast<int>(editor->sortedHosts.size()) + 1});
        drain();
        answerPrompt(host);
    }
    EXPECT_EQ(column(0), (std::vector<std::string>{"api", "API", "b9", "b10", "Select Host from History", "Add Host"}));
    EXPECT_EQ(reported.back().hosts.size(), 4u);
}

TEST_F(FilterControllerTest, EditedAndDeletedHostsAreFoundByName) {
    Filter filter = Filter::defaultFilter();
    filter.hosts = {{"a.test", true}, {"b.test", true}};
    open(filter);
    table().userTapRow({0, 1});
    drain();
    EXPECT_EQ(alert().textFields().front()->text(), "b.test");
    answerPrompt("a.test");
    EXPECT_EQ(column(0), (std::vector<std::string>{"a.test", "a.test", "Select Host from History", "Add Host"}))
        << "a new name is not compared with the others";
    EXPECT_TRUE(table().userTapEditingControl({0, 1}));
    EXPECT_TRUE(table().userTapDeleteConfirmation({0, 1}));
    ASSERT_EQ(reported.back().hosts.size(), 1u);
    EXPECT_EQ(column(0).size(), 3u);
    EXPECT_TRUE(table().userTapEditingControl({0, 2})) << "the insert control of Add Host";
    drain();
    EXPECT_EQ(alert().title(), "Add Host");
}

TEST_F(FilterControllerTest, HostsPickedFromHistoryAddOnlyThoseNotListed) {
    Filter filter = Filter::defaultFilter();
    filter.hosts = {{"a.test", false}};
    open(filter, Tool::history, {"a.test", "b.test", "c.test"});
    table().userTapRow({0, 1});
    drain();
    auto* list = dynamic_cast<SelectionController*>(window->visibleViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->inactiveOptions, std::set<std::string>{"a.test"});
    list->tableView().userTapRow({0, 0});
    EXPECT_TRUE(list->selections.empty()) << "a listed host cannot be picked";
    list->tableView().userTapRow({0, 2});
    list->navigationItem().rightBarButtonItem()->userTap();
    drain();
    EXPECT_EQ(column(0), (std::vector<std::string>{"a.test", "c.test", "Select Host from History", "Add Host"}));
    EXPECT_FALSE(reported.back().hosts[0].isEnabled) << "a listed host is left as it was";
}

TEST_F(FilterControllerTest, TheSearchTextIsTakenWhenEditingEnds) {
    open(Filter::defaultFilter());
    ui::TextField& field = editor->searchController->searchBar().searchTextField();
    ui::userType(field, "api");
    EXPECT_TRUE(reported.empty()) << "typing alone changes nothing";
    ui::userTap(editor->view(), {10, 10});
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.back().searchText, "api");
    field.becomeFirstResponder();
    field.userClear();
    ui::userTap(editor->view(), {10, 10});
    EXPECT_EQ(reported.back().searchText, std::nullopt) << "an empty search is no search";
    EXPECT_FALSE(showAllEnabled());
}

// Rules do not count towards an empty filter; Show All replaces the whole filter, rules included.
TEST_F(FilterControllerTest, ShowAllPutsTheDefaultFilterBack) {
    Filter filter = Filter::defaultFilter();
    filter.isRulesEnabled = true;
    filter.rules.front().isEnabled = true;
    open(filter);
    EXPECT_FALSE(showAllEnabled());
    table().userTapRow({0, 1});
    drain();
    answerPrompt("x.test");
    table().scrollToRow({3, 4}, ui::TableViewScrollPosition::middle, false);
    table().userTapRow({3, 4});
    ASSERT_TRUE(showAllEnabled());
    editor->navigationItem().leftBarButtonItem()->userTap();
    table().scrollToRow({0, 0}, ui::TableViewScrollPosition::top, false);
    EXPECT_EQ(column(0), (std::vector<std::string>{"Select Host from History", "Add Host"}));
    EXPECT_FALSE(reported.back().isRulesEnabled);
    EXPECT_TRUE(reported.back().statuses.empty());
    EXPECT_TRUE(reported.back().isEmpty());
    table().scrollToRow({3, 4}, ui::TableViewScrollPosition::middle, false);
    ASSERT_NE(table().cellForRowAt({3, 4}), nullptr);
    EXPECT_EQ(table().cellForRowAt({3, 4})->imageView()->image->name(), "circle");
    EXPECT_FALSE(showAllEnabled());
}

TEST_F(FilterControllerTest, AsAPopoverTheEditorHasNoCloseButton) {
    auto root = show(std::make_shared<ui::ViewController>());
    auto popover = std::make_shared<FilterController>(Filter::defaultFilter(), std::make_shared<SeenHosts>(std::set<std::string>{}),
                                                      Tool::history, settings);
    int dismissals = 0;
    popover->dismissing = [&dismissals] { ++dismissals; };
    auto navigation = std::make_shared<ui::NavigationController>(popover);
    navigation->modalPresentationStyle = ui::ModalPresentationStyle::popover;
    root->present(navigation, false);
    EXPECT_TRUE(popover->navigationItem().rightBarButtonItems.empty());
    EXPECT_TRUE(window->pressKey(ui::KeyInput::escape)) << "Escape closes it";
    drain();
    EXPECT_EQ(dismissals, 1);
}

}  // namespace
}  // namespace tarn
