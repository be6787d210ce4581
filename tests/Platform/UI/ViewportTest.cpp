#include <algorithm>

#include <gtest/gtest.h>

#include "Platform/Foundation/JSON.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Serialization.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::IndexPath;

// A numbered list in sections, 40 points a row, with a header view per section; it records what the table asks.
class NumbersController : public ui::TableViewController {
public:
    explicit NumbersController(std::vector<int> counts) : counts(std::move(counts)) {}

    void viewDidLoad() override {
        tableView().registerClass<ui::TableViewCell>("cell");
        tableView().registerHeaderFooterClass<ui::TableViewHeaderFooterView>("header");
        tableView().rowHeight = 40;
        tableView().sectionHeaderHeight = 30;
    }
    int numberOfSectionsIn(ui::TableView&) override { return static_cast<int>(counts.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override { return counts[static_cast<std::size_t>(section)]; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const IndexPath& ip) override {
        ++cellsAsked;
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText(std::to_string(ip.section) + "." + std::to_string(ip.row));
        return cell;
    }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override {
        auto header = table.dequeueReusableHeaderFooterView("header");
        header->textLabel()->setText("Section " + std::to_string(section));
        return header;
    }
    void scrollViewDidScroll(ui::ScrollView& view) override {
        scrolls.push_back(std::string(view.isTracking() ? "tracking" : view.isDecelerating() ? "decelerating" : "code") +
                          " " + std::to_string(static_cast<int>(view.contentOffset().y)));
    }
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override {
        scrolls.push_back(decelerate ? "end dragging, decelerating" : "end dragging");
    }

    std::vector<int> counts;
    int cellsAsked = 0;
    std::vector<std::string> scrolls;
};

class ViewportTest : public WindowFixture {
protected:
    std::shared_ptr<NumbersController> showNumbers(std::vector<int> counts) {
        auto controller = show(std::make_shared<NumbersController>(std::move(counts)));
        controller->tableView().layoutIfNeeded();
        return controller;
    }
};

TEST_F(ViewportTest, OnlyRowsNearTheViewportHaveCellsAndScrollingMovesThem) {
    auto controller = showNumbers({100000});
    ui::TableView& table = controller->tableView();
    // 768 points show rows 0 to 18 under the 30-point header; the margin is half a viewport below.
    EXPECT_EQ(table.contentSize().height, 30 + 100000 * 40);
    EXPECT_EQ(table.indexPathsForVisibleRows().front(), (IndexPath{0, 0}));
    EXPECT_EQ(table.indexPathsForVisibleRows().back(), (IndexPath{0, 18}));
    EXPECT_EQ(table.indexPathsForDisplayedRows().size(), 29u);
    EXPECT_EQ(controller->cellsAsked, 29);
    EXPECT_EQ(table.cellForRowAt({0, 500}), nullptr);

    table.userScroll({0, 40000}, ui::CGPoint{0, 40400});
    EXPECT_EQ(controller->scrolls, (std::vector<std::string>{"tracking 40000", "end dragging, decelerating",
                                                             "decelerating 40400"}));
    EXPECT_EQ(table.indexPathsForVisibleRows().front(), (IndexPath{0, 1009}));
    EXPECT_NE(table.cellForRowAt({0, 1009}), nullptr);
    EXPECT_EQ(table.cellForRowAt({0, 0}), nullptr);
    EXPECT_LE(table.indexPathsForDisplayedRows().size(), 40u) << "cells were reused, not added";
    EXPECT_EQ(table.rectForRow({0, 1009}), ui::CGRect::make(0, 30 + 1009 * 40, 1024, 40));
    EXPECT_NE(table.headerView(0), nullptr) << "the plain table's header stays at the top of its section";
    EXPECT_EQ(table.headerView(0)->frame.minY(), 40400);

    table.userScroll({0, 1e9});
    EXPECT_EQ(table.contentOffset().y, table.contentSize().height - 768) << "a drag stops at the end";
    EXPECT_EQ(table.indexPathsForVisibleRows().back(), (IndexPath{0, 99999}));
}

TEST_F(ViewportTest, ScrollingInCodeMovesTheViewportToTheRow) {
    auto controller = showNumbers({50, 50});
    ui::TableView& table = controller->tableView();
    const struct {
        ui::TableViewScrollPosition position;
        double offset;
    } cases[] = {
        {ui::TableViewScrollPosition::top, 30 + 50 * 40 + 10 * 40},
        {ui::TableViewScrollPosition::middle, 30 + 50 * 40 + 30 + 10 * 40 + 20 - 384},
        {ui::TableViewScrollPosition::bottom, 30 + 50 * 40 + 30 + 11 * 40 - 768},
    };
    for (const auto& c : cases) {
        table.scrollToRow({1, 10}, c.position, false);
        EXPECT_EQ(table.contentOffset().y, c.offset) << static_cast<int>(c.position);
        EXPECT_NE(table.cellForRowAt({1, 10}), nullptr);
    }
    table.scrollToRow({0, 0}, ui::TableViewScrollPosition::top, false);
    EXPECT_EQ(table.contentOffset().y, 0);
    table.scrollToRow({1, 49}, ui::TableViewScrollPosition::top, false);
    EXPECT_EQ(table.contentOffset().y, table.contentSize().height - 768) << "no further than the end";
    table.scrollRectToVisible(ui::CGRect::make(0, 100, 10, 10), false);
    EXPECT_EQ(table.contentOffset().y, 100);
    EXPECT_EQ(ui::joinTexts(visibleTexts(*table.headerView(0))), "Section 0");
}

TEST_F(ViewportTest, BatchUpdatesAndReloadsFarFromTheViewportAskOnlyForNewVisibleRows) {
    auto controller = showNumbers({100000});
    ui::TableView& table = controller->tableView();
    table.userScroll({0, 4000});
    table.selectRow(IndexPath{0, 105}, false, ui::TableViewScrollPosition::none);
    ui::TableViewCell* cellOf105 = table.cellForRowAt({0, 105});
    controller->cellsAsked = 0;

    // 100 rows inserted at the end: nothing on screen changes.
    controller->counts[0] += 100;
    std::vector<IndexPath> atEnd;
    for (int r = 100000; r < 100100; ++r) atEnd.push_back({0, r});
    table.insertRows(atEnd, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(controller->cellsAsked, 0);

    // Two inserted above the viewport move the kept rows, their cells and the selection down.
    controller->counts[0] += 2;
    table.insertRows({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(table.cellForRowAt({0, 107}), cellOf105);
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 107}}));
    EXPECT_EQ(controller->cellsAsked, 2) << "the shifted rows keep their cells; two rows came into the margin";

    controller->cellsAsked = 0;
    table.reloadData();
    EXPECT_EQ(controller->cellsAsked, static_cast<int>(table.indexPathsForDisplayedRows().size()));
    EXPECT_EQ(table.rowTexts().size(), 100102u) << "a fixture still reads every row through the data source";
}

TEST_F(ViewportTest, ReloadedAndMovedSectionsAndRowsKeepCountsHonest) {
    auto controller = showNumbers({3, 2});
    ui::TableView& table = controller->tableView();
    controller->counts[1] = 4;
    table.reloadSections({1}, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(table.numberOfRowsInSection(1), 4) << "a reloaded section may change its count";
    EXPECT_EQ(ui::joinTexts(table.rowTexts(1)[3]), "1.3");

    controller->counts[0] = 2;
    EXPECT_THROW(table.reloadSections({5}, ui::TableViewRowAnimation::automatic), ui::InternalInconsistency);
    controller->counts[0] = 3;
    // A move keeps counts: one row leaves section 0 and arrives in section 1.
    controller->counts = {2, 5};
    table.moveRow({0, 0}, {1, 0});
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_EQ(table.numberOfRowsInSection(1), 5);
}

// A two-section list the user reorders and edits; moves into the first section are sent to its end.
class EditableController : public ui::TableViewController {
public:
    void viewDidLoad() override { tableView().registerClass<ui::TableViewCell>("cell"); }
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int s) override { return static_cast<int>(rows[static_cast<std::size_t>(s)].size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText(rows[static_cast<std::size_t>(ip.section)][static_cast<std::size_t>(ip.row)]);
        cell->accessoryType = ip.section == 1 ? ui::TableViewCellAccessoryType::detailButton : ui::TableViewCellAccessoryType::none;
        return cell;
    }
    bool canMoveRowAt(ui::TableView&, const IndexPath&) override { return true; }
    void moveRowAt(ui::TableView&, const IndexPath& from, const IndexPath& to) override {
        auto name = rows[static_cast<std::size_t>(from.section)][static_cast<std::size_t>(from.row)];
        auto& source = rows[static_cast<std::size_t>(from.section)];
        source.erase(source.begin() + from.row);
        auto& target = rows[static_cast<std::size_t>(to.section)];
        target.insert(target.begin() + to.row, name);
    }
    IndexPath targetIndexPathForMoveFromRowAt(ui::TableView&, const IndexPath&, const IndexPath& proposed) override {
        if (proposed.section == 0) return {0, static_cast<int>(rows[0].size())};
        return proposed;
    }
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const IndexPath& ip) override {
        return ip.section == 0 && ip.row == 0 ? ui::TableViewCellEditingStyle::insert : ui::TableViewCellEditingStyle::remove;
    }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style, const IndexPath& ip) override {
        auto& section = rows[static_cast<std::size_t>(ip.section)];
        if (style == ui::TableViewCellEditingStyle::insert) {
            section.push_back("new");
            table.insertRows({{ip.section, static_cast<int>(section.size()) - 1}}, ui::TableViewRowAnimation::automatic);
        } else {
            section.erase(section.begin() + ip.row);
            table.deleteRows({ip}, ui::TableViewRowAnimation::automatic);
        }
    }
    void accessoryButtonTappedForRowWith(ui::TableView&, const IndexPath& ip) override { details.push_back(ip.row); }

    std::vector<std::vector<std::string>> rows{{"Add", "a"}, {"b", "c"}};
    std::vector<int> details;
};

TEST_F(ViewportTest, EditingControlsAccessoryButtonsAndMovesBetweenSections) {
    auto controller = show(std::make_shared<EditableController>());
    ui::TableView& table = controller->tableView();
    EXPECT_FALSE(table.userTapEditingControl({0, 0})) << "no controls outside editing";
    EXPECT_TRUE(table.userTapAccessoryButton({1, 1}));
    EXPECT_FALSE(table.userTapAccessoryButton({0, 1}));
    EXPECT_EQ(controller->details, (std::vector<int>{1}));

    controller->setEditing(true, false);
    EXPECT_TRUE(table.userTapEditingControl({0, 0}));
    EXPECT_EQ(controller->rows[0], (std::vector<std::string>{"Add", "a", "new"})) << "an insert control inserts at once";

    // A delete control only shows the row's Delete button; a second tap on it, or a tap elsewhere, hides it,
    // and only the button deletes.
    struct Step {
        std::string name;
        std::function<void()> dismiss;
    };
    const Step dismissals[] = {
        {"the control again", [&] { table.userTapEditingControl({1, 0}); }},
        {"another row", [&] { EXPECT_FALSE(table.userTapRow({1, 1})) << "the tap only hides the button"; }},
        {"the table", [&] { table.userTapBackground(); }},
    };
    for (const Step& step : dismissals) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(table.userTapEditingControl({1, 0}));
        EXPECT_EQ(table.deleteConfirmationRow(), (IndexPath{1, 0}));
        const std::string drawn = ui::serializeToJSON(*table.cellForRowAt({1, 0}));
        EXPECT_NE(drawn.find("\"deleteConfirmation\":\"Delete\""), std::string::npos) << drawn;
        EXPECT_EQ(controller->rows[1].size(), 2u);
        step.dismiss();
        EXPECT_EQ(table.deleteConfirmationRow(), std::nullopt);
        EXPECT_FALSE(table.userTapDeleteConfirmation({1, 0}));
    }
    EXPECT_TRUE(table.userTapEditingControl({1, 0}));
    EXPECT_FALSE(table.userTapDeleteConfirmation({1, 1})) << "another row shows no button";
    EXPECT_TRUE(table.userTapDeleteConfirmation({1, 0}));
    EXPECT_EQ(controller->rows, (std::vector<std::vector<std::string>>{{"Add", "a", "new"}, {"c"}}));
    EXPECT_EQ(table.deleteConfirmationRow(), std::nullopt);

    // Into the first section the delegate retargets to its end; into the second the proposal stands.
    EXPECT_TRUE(table.userMoveRow({1, 0}, {0, 0}));
    EXPECT_TRUE(table.userMoveRow({0, 1}, {1, 0}));
    EXPECT_EQ(controller->rows, (std::vector<std::vector<std::string>>{{"Add", "new", "c"}, {"a"}}));
    EXPECT_EQ(ui::joinTexts(table.rowTexts(1)[0]), "a") << "the moved cell came along";
    EXPECT_FALSE(table.userMoveRow({0, 0}, {5, 0}));
}

struct RowActions : ui::View, ui::TableViewDelegate {
    std::vector<std::string> calls;
    bool fullSwipe = true;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const IndexPath& ip) override {
        ui::SwipeActionsConfiguration configuration{{ui::ContextualAction::make(
            ui::ContextualActionStyle::destructive, "Delete", [this, ip](auto&, auto&, auto completion) {
                calls.push_back("delete " + std::to_string(ip.row));
                completion(true);
            })}};
        configuration.performsFirstActionWithFullSwipe = fullSwipe;
        return configuration;
    }
    bool shouldBeginMultipleSelectionInteractionAt(ui::TableView&, const IndexPath&) override { return true; }
    void didBeginMultipleSelectionInteractionAt(ui::TableView& table, const IndexPath& ip) override {
        calls.push_back("begin " + std::to_string(ip.row) + (table.isEditing() ? " editing" : ""));
    }
    void didSelectRowAt(ui::TableView&, const IndexPath& ip) override { calls.push_back("select " + std::to_string(ip.row)); }
    void didEndMultipleSelectionInteraction(ui::TableView&) override { calls.push_back("end"); }
    void didUpdateFocus(ui::TableView&, const ui::FocusUpdateContext& context) override {
        calls.push_back("focus " + std::to_string(context.nextFocusedIndexPath->row));
    }
};

TEST_F(ViewportTest, FullSwipesTwoFingerSelectionAndFocus) {
    auto controller = showNumbers({10});
    ui::TableView& table = controller->tableView();
    auto actions = std::make_shared<RowActions>();
    table.delegate = actions.get();

    EXPECT_EQ(table.userFullSwipeRow({0, 2}, false), true);
    actions->fullSwipe = false;
    EXPECT_EQ(table.userFullSwipeRow({0, 3}, false), std::nullopt) << "the configuration keeps its action for a tap";

    table.allowsMultipleSelectionDuringEditing = true;
    actions->calls.clear();
    EXPECT_TRUE(table.userMultipleSelectionPan({0, 4}, {0, 6}));
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"begin 4 editing", "select 4", "select 5", "select 6", "end"}));
    EXPECT_EQ(table.indexPathsForSelectedRows().size(), 3u);

    table.setEditing(false, false);
    table.allowsFocus = true;
    table.selectionFollowsFocus = true;
    actions->calls.clear();
    EXPECT_TRUE(table.userFocusRow({0, 1}));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow));
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"focus 1", "select 1", "focus 2", "select 2"}));
    EXPECT_TRUE(table.cellForRowAt({0, 2})->isFocused());
    EXPECT_FALSE(table.cellForRowAt({0, 1})->isFocused());
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
}

// What a table tells its delegate about selection and focus, in order.
struct SelectionLog : ui::View, ui::TableViewDelegate {
    std::vector<std::string> calls;
    void didSelectRowAt(ui::TableView&, const IndexPath& ip) override { calls.push_back("select " + std::to_string(ip.row)); }
    void didDeselectRowAt(ui::TableView&, const IndexPath& ip) override { calls.push_back("deselect " + std::to_string(ip.row)); }
};

// The keys that select several rows where a table that takes the focus allows several: Shift with a move selects
// from the row the keyboard selected last through the row it moves to; Command-A selects every row, telling the
// delegate of the focused one; a plain move selects the focused row alone again; Command with Up or Down moves the
// focus alone, and Shift then extends from the focused row, so rows apart from each other are picked. The row
// taking a deleted focused row's place takes the focus, not the selection, and Shift extends from it.
TEST_F(ViewportTest, TheKeyboardSelectsSeveralRows) {
    auto controller = showNumbers({50});
    ui::TableView& table = controller->tableView();
    auto log = std::make_shared<SelectionLog>();
    table.delegate = log.get();
    table.allowsFocus = true;
    table.selectionFollowsFocus = true;
    table.allowsMultipleSelection = true;
    auto selection = [&table] {
        std::vector<int> rows;
        for (const IndexPath& ip : table.indexPathsForSelectedRows()) rows.push_back(ip.row);
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    ASSERT_TRUE(table.userFocusRow({0, 3}));
    log->calls.clear();
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 5}));
    EXPECT_EQ(selection(), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 4", "select 5"}));
    EXPECT_TRUE(table.cellForRowAt({0, 5})->isFocused());

    log->calls.clear();
    EXPECT_TRUE(window->pressKey("a", ui::KeyModifier::command));
    EXPECT_EQ(selection().size(), 50u);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 5"})) << "the focused row is the one meant";
    EXPECT_TRUE(window->pressKey(ui::KeyInput::upArrow));
    EXPECT_EQ(selection(), (std::vector<int>{4}));

    // Without several rows allowed, Shift moves nothing and Command-A selects nothing.
    table.allowsMultipleSelection = false;
    EXPECT_FALSE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 4}));
    table.allowsMultipleSelection = true;

    // Rows apart: the focus moves alone with Alt, Shift extends from where it is. Command with the arrows stays
    // the window's (Go to Top, Go to Bottom): the table does not take it.
    EXPECT_FALSE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::command));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 4}));
    log->calls.clear();
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::alternate));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::alternate));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::alternate));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 7}));
    EXPECT_EQ(selection(), (std::vector<int>{4}));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
    EXPECT_EQ(selection(), (std::vector<int>{4, 7, 8}));
    EXPECT_EQ(log->calls.back(), "select 8") << "the row reached is the one meant";
    // The focused row added or taken out as a Ctrl-click (Ctrl+Space, Shift+Space) does, the others kept.
    EXPECT_TRUE(window->pressKey(ui::KeyInput::upArrow, ui::KeyModifier::alternate));
    EXPECT_TRUE(table.userClickRow(*table.focusedIndexPath(), ui::TableView::ClickModifier::toggle));
    EXPECT_EQ(selection(), (std::vector<int>{4, 8}));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::upArrow, ui::KeyModifier::alternate));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::upArrow, ui::KeyModifier::alternate));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::upArrow, ui::KeyModifier::alternate));

    controller->counts[0] = 49;
    table.deleteRows({{0, 4}}, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 4}));
    EXPECT_EQ(selection(), (std::vector<int>{7}));
    drain();
    EXPECT_EQ(selection(), (std::vector<int>{7})) << "the row in the deleted one's place is not selected";
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 4}));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
    EXPECT_EQ(selection(), (std::vector<int>{4, 5, 7})) << "extended from the row in the deleted one's place";
}

// A table that takes several rows in editing mode only (the compact history): the keys stand in for the
// two-finger pan, beginning editing mode as it does. Shift with a move picks the focused row and the next,
// Command-A every row.
TEST_F(ViewportTest, TheKeysBeginEditingModeWhereOnlyThatTakesSeveralRows) {
    struct PanLog : SelectionLog {
        int began = 0;
        bool shouldBeginMultipleSelectionInteractionAt(ui::TableView&, const IndexPath&) override { return true; }
        void didBeginMultipleSelectionInteractionAt(ui::TableView&, const IndexPath&) override { ++began; }
    };
    for (const bool all : {false, true}) {
        auto controller = showNumbers({20});
        ui::TableView& table = controller->tableView();
        auto log = std::make_shared<PanLog>();
        table.delegate = log.get();
        table.allowsFocus = true;
        table.allowsMultipleSelectionDuringEditing = true;
        ASSERT_TRUE(table.userFocusRow({0, 2}));
        EXPECT_TRUE(table.indexPathsForSelectedRows().empty());
        if (all) {
            EXPECT_TRUE(window->pressKey("a", ui::KeyModifier::command));
            EXPECT_EQ(table.indexPathsForSelectedRows().size(), 20u);
        } else {
            EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
            EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow, ui::KeyModifier::shift));
            EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}, {0, 3}, {0, 4}}));
            EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 4}));
        }
        EXPECT_TRUE(table.isEditing());
        EXPECT_EQ(log->began, 1);
    }
}

// A table that takes the focus is walked by the keyboard: the arrows, Page Up and Down, Home and End move the
// focus, the selection follows it alone, and the focused row comes into view whole (clear of the floating
// header) with a cell. A click moves the focus too; a focused row that is deleted hands it to the next row.
TEST_F(ViewportTest, TheKeyboardWalksAFocusableTable) {
    auto controller = showNumbers({200});
    ui::TableView& table = controller->tableView();
    auto log = std::make_shared<SelectionLog>();
    table.delegate = log.get();
    table.allowsFocus = true;
    table.selectionFollowsFocus = true;
    table.allowsMultipleSelection = true;
    const int page = static_cast<int>(table.frame.size.height / 40) - 1;
    ASSERT_GT(page, 3);

    EXPECT_EQ(table.focusEntry(), (IndexPath{0, 0}));
    EXPECT_NE(ui::serializeToJSON(table).find("\"focusEntry\":[0,0]"), std::string::npos);
    EXPECT_FALSE(window->pressKey(ui::KeyInput::downArrow)) << "no table has the focus yet";
    EXPECT_TRUE(table.userMoveFocus(0)) << "entering the table";
    EXPECT_EQ(ui::TableView::focusedTable(), &table);

    struct Step {
        std::string key;
        int row;
    };
    const Step steps[] = {
        {ui::KeyInput::downArrow, 1}, {ui::KeyInput::pageDown, 1 + page}, {ui::KeyInput::end, 199},
        {ui::KeyInput::upArrow, 198}, {ui::KeyInput::pageUp, 198 - page},  {ui::KeyInput::home, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_TRUE(window->pressKey(step.key));
        ASSERT_EQ(table.focusedIndexPath(), (IndexPath{0, step.row}));
        EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, step.row}}));
        ASSERT_NE(table.cellForRowAt({0, step.row}), nullptr);
        EXPECT_TRUE(table.cellForRowAt({0, step.row})->isFocused());
        const ui::CGRect rect = table.rectForRow({0, step.row});
        EXPECT_GE(rect.minY(), table.contentOffset().y + 30) << "below the section's header";
        EXPECT_LE(rect.maxY(), table.contentOffset().y + table.frame.size.height);
    }
    EXPECT_FALSE(window->pressKey(ui::KeyInput::upArrow)) << "nothing above the first row";
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 0}));

    // A Shift-click selects the range with the row clicked last; the click takes the focus along.
    log->calls.clear();
    EXPECT_TRUE(table.userClickRow({0, 6}));
    EXPECT_TRUE(table.userClickRow({0, 3}, ui::TableView::ClickModifier::extend));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"deselect 0", "select 6", "select 4", "select 5", "select 3"}));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 3}));
    // Shift-clicked, a row selected already is still the one picked last.
    log->calls.clear();
    EXPECT_TRUE(table.userClickRow({0, 5}, ui::TableView::ClickModifier::extend));
    EXPECT_EQ(log->calls, (std::vector<std::string>{"select 5"}));
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow));
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 6}})) << "the focused row alone";

    // Leaving, the table remembers where the focus was; Tab brings it back there.
    table.userLeaveFocus();
    EXPECT_EQ(ui::TableView::focusedTable(), nullptr);
    EXPECT_FALSE(window->pressKey(ui::KeyInput::downArrow));
    table.remembersLastFocusedIndexPath = true;
    EXPECT_EQ(table.focusEntry(), (IndexPath{0, 6}));
    EXPECT_TRUE(table.userMoveFocus(0));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 6}));

    // The focused row deleted: the row now in its place has the focus, drawn focused.
    controller->counts[0] = 199;
    table.deleteRows({{0, 6}}, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 6}));
    ASSERT_NE(table.cellForRowAt({0, 6}), nullptr);
    EXPECT_TRUE(table.cellForRowAt({0, 6})->isFocused());
    EXPECT_TRUE(window->pressKey(ui::KeyInput::downArrow));
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 7}));
    // Deleted with a row above it: the focus goes to the row that was below it, now two rows up.
    controller->counts[0] = 197;
    table.deleteRows({{0, 3}, {0, 7}}, ui::TableViewRowAnimation::automatic);
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 6}));
}

TEST_F(ViewportTest, DragsCarryTheirTouchPointAndDropsFollowTheProposal) {
    auto controller = showNumbers({200});
    ui::TableView& table = controller->tableView();
    struct Drags : ui::View, ui::TableViewDragDelegate, ui::TableViewDropDelegate {
        std::vector<std::string> dropped;
        // No items for a touch in the top 40 points of what is on screen.
        std::vector<ui::DragItem> itemsForBeginningDragSession(ui::TableView& table, const ui::DragSession& session,
                                                               const IndexPath& ip) override {
            if (session.locationIn(table).y - table.contentOffset().y <= 40) return {};
            return {ui::DragItem{{static_cast<std::uint8_t>(ip.row)}, "public.data", true}};
        }
        ui::DropProposal dropSessionDidUpdate(ui::TableView&, const std::vector<ui::DragItem>&,
                                              std::optional<IndexPath> destination) override {
            return {destination ? ui::DropProposal::Operation::move : ui::DropProposal::Operation::forbidden,
                    ui::DropProposal::Intent::insertAtDestinationIndexPath};
        }
        void performDrop(ui::TableView&, const std::vector<ui::DragItem>& items, std::optional<IndexPath> destination,
                         const ui::DropProposal&) override {
            dropped.push_back(std::to_string(items.front().data[0]) + " at " + std::to_string(destination->row));
        }
    };
    auto drags = std::make_shared<Drags>();
    table.dragDelegate = drags.get();
    table.dropDelegate = drags.get();
    table.userScroll({0, 400});
    EXPECT_TRUE(table.userBeginDrag({0, 9}, ui::CGPoint{100, 430}).empty());
    auto items = table.userBeginDrag({0, 10}, ui::CGPoint{100, 460});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().data, (std::vector<std::uint8_t>{10}));

    EXPECT_FALSE(table.userDrop(items, std::nullopt));
    EXPECT_TRUE(table.userDrop(items, IndexPath{0, 12}));
    EXPECT_EQ(drags->dropped, (std::vector<std::string>{"10 at 12"}));
}

TEST_F(ViewportTest, ATapRecognizerAboveTheTableTakesRowTapsUnlessItLetsTouchesThrough) {
    auto controller = showNumbers({5});
    ui::TableView& table = controller->tableView();
    int taps = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& r) {
        if (r.state() == ui::GestureRecognizer::State::ended) ++taps;
    });
    table.addGestureRecognizer(tap);
    EXPECT_FALSE(table.userTapRow({0, 1}));
    EXPECT_TRUE(table.indexPathsForSelectedRows().empty());
    tap->cancelsTouchesInView = false;
    EXPECT_TRUE(table.userTapRow({0, 1}));
    EXPECT_EQ(taps, 2);
}

// Rows of automatic height take their cells' fitting heights when displayed; the others keep the fixed height.
class SizingController : public ui::TableViewController {
public:
    void viewDidLoad() override {
        tableView().registerClass<ui::TableViewCell>("cell");
        tableView().rowHeight = ui::TableView::automaticDimension;
    }
    int numberOfRowsInSection(ui::TableView&, int) override { return 4; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("cell", ip);
        for (const auto& subview : std::vector(cell->contentView().subviews()))
            if (dynamic_cast<ui::StackView*>(subview.get())) subview->removeFromSuperview();
        cell->textLabel()->setText("");
        if (ip.row == 0) cell->textLabel()->setText("One line");
        if (ip.row == 1) {
            // Three lines of 17-point text, 4 apart.
            auto stack = std::make_shared<ui::StackView>();
            stack->axis = ui::LayoutAxis::vertical;
            stack->spacing = 4;
            for (int line = 0; line < 3; ++line) {
                auto label = std::make_shared<ui::Label>();
                label->font = ui::Font::systemFont(17);
                label->setText("line " + std::to_string(line));
                stack->addArrangedSubview(label);
            }
            stack->translatesAutoresizingMaskIntoConstraints = false;
            cell->contentView().addSubview(stack);
            ui::View& content = cell->contentView();
            ui::LayoutConstraint::activate({
                stack->topAnchor().constraint(content.layoutMarginsGuide().topAnchor()),
                stack->leadingAnchor().constraint(content.layoutMarginsGuide().leadingAnchor()),
                stack->trailingAnchor().constraint(content.layoutMarginsGuide().trailingAnchor()),
                stack->bottomAnchor().constraint(content.layoutMarginsGuide().bottomAnchor()),
            });
        }
        if (ip.row == 2) {
            cell->textLabel()->numberOfLines = 0;
            cell->textLabel()->setText(std::string(400, 'x'));
        }
        return cell;
    }
    std::optional<ui::CGFloat> heightForRowAt(ui::TableView&, const IndexPath& ip) override {
        if (ip.row == 3) return 30;
        return std::nullopt;
    }
};

TEST_F(ViewportTest, AutomaticRowsTakeTheirCellsFittingHeight) {
    window->resize({320, 768});
    auto controller = show(std::make_shared<SizingController>());
    ui::TableView& table = controller->tableView();
    table.layoutIfNeeded();
    const double margins = 22;  // a cell's content margins above and below
    EXPECT_EQ(table.rectForRow({0, 0}).size.height, 44) << "one line of the cell's own label";
    EXPECT_EQ(table.rectForRow({0, 1}).size.height, margins + 3 * 21 + 2 * 4) << "a stack of three lines";
    const auto wrapped = table.rectForRow({0, 2});
    EXPECT_GT(wrapped.size.height, 5 * 21) << "400 characters wrap on a narrow row";
    EXPECT_EQ(table.rectForRow({0, 3}).size.height, 30) << "a height the delegate gives";
    EXPECT_EQ(table.rectForRow({0, 3}).minY(), wrapped.maxY());
    EXPECT_EQ(table.cellForRowAt({0, 1})->frame.size.height, table.rectForRow({0, 1}).size.height);
    EXPECT_EQ(table.contentSize().height, wrapped.maxY() + 30);
}

TEST_F(ViewportTest, TheSerialisedTableHoldsOnlyTheDisplayedRowsWithTheirPositions) {
    auto controller = showNumbers({100000});
    ui::TableView& table = controller->tableView();
    table.userScroll({0, 400000});
    const std::string json = ui::serializeToJSON(table);
    EXPECT_LT(json.size(), 100000u) << "tens of cells, not a hundred thousand";
    EXPECT_NE(json.find("\"indexPath\":[0,9999]"), std::string::npos);
    EXPECT_EQ(json.find("\"indexPath\":[0,0]"), std::string::npos);
    const foundation::Value tree = foundation::parseJSON(json);
    const auto& offset = *tree.get<foundation::Object>()->find("properties")->get<foundation::Object>()->find("contentOffset");
    EXPECT_EQ(*offset.get<foundation::Array>()->at(1).get<double>(), 400000);
}

}  // namespace
