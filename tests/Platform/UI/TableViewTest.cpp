#include "Platform/UI/TableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "Platform/UI/DiffableDataSource.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::IndexPath;

// `count` ids from `first` on, in order.
std::vector<int> idsFrom(int first, int count) {
    std::vector<int> ids(static_cast<std::size_t>(count));
    std::iota(ids.begin(), ids.end(), first);
    return ids;
}

struct Row {
    int id;
    std::string text;
};

// A table screen over a diffable data source whose rows are identified by id alone.
class RowsController : public ui::TableViewController {
public:
    using DataSource = ui::TableViewDiffableDataSource<int, int>;

    void viewDidLoad() override {
        tableView().registerClass<ui::TableViewCell>("cell");
        dataSource = std::make_shared<DataSource>(tableView(), [this](ui::TableView& table, const IndexPath& ip, int id) {
            ++provided;
            auto cell = table.dequeueReusableCell("cell", ip);
            // Like the app's cells, this sets only what it has: a row without a text keeps the old one.
            if (auto found = texts.find(id); found != texts.end()) cell->textLabel()->setText(found->second);
            return cell;
        });
    }

    void show(const std::vector<int>& ids, int section = 0) {
        DataSource::Snapshot snapshot;
        snapshot.appendSections({section});
        snapshot.appendItems(ids);
        dataSource->apply(snapshot);
    }

    std::vector<std::string> column() {
        std::vector<std::string> rows;
        for (const auto& texts : tableView().rowTexts()) rows.push_back(ui::joinTexts(texts));
        return rows;
    }

    std::map<int, std::string> texts;
    std::shared_ptr<DataSource> dataSource;
    int provided = 0;
};

class TableViewTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        controller = show(std::make_shared<RowsController>());
        controller->texts = {{1, "one"}, {2, "two"}, {3, "three"}};
        controller->show({1, 2, 3});
    }
    std::shared_ptr<RowsController> controller;
};

TEST_F(TableViewTest, SnapshotsInsertDeleteAndMoveRowsKeepingTheCellsOfKeptRows) {
    ui::TableViewCell* cellOfTwo = controller->tableView().cellForRowAt({0, 1});
    controller->texts[4] = "four";
    controller->provided = 0;
    controller->show({4, 2, 1});

    EXPECT_EQ(controller->column(), (std::vector<std::string>{"four", "two", "one"}));
    EXPECT_EQ(controller->tableView().cellForRowAt({0, 1}), cellOfTwo) << "two stayed in place";
    EXPECT_EQ(controller->provided, 2) << "four was inserted and one moved; two was not asked again";
}

TEST_F(TableViewTest, ReconfigureHandsBackTheRowsOwnCellAndReloadAFreshOne) {
    ui::TableView& table = controller->tableView();
    ui::TableViewCell* before = table.cellForRowAt({0, 0});
    controller->texts[1] = "one, changed";
    auto snapshot = controller->dataSource->snapshot();
    snapshot.reconfigureItems({1});
    controller->dataSource->apply(snapshot);
    EXPECT_EQ(table.cellForRowAt({0, 0}), before);
    EXPECT_EQ(controller->column()[0], "one, changed");

    // A reload goes through the reuse pool: the recycled cell comes back with what it showed before when the
    // provider sets nothing.
    controller->texts.erase(2);
    snapshot = controller->dataSource->snapshot();
    snapshot.reloadItems({2});
    controller->dataSource->apply(snapshot);
    EXPECT_EQ(controller->column()[1], "two");
}

TEST_F(TableViewTest, ASectionWithAnotherIdentifierIsDrawnAgainWhole) {
    controller->provided = 0;
    controller->show({1, 2, 3});
    EXPECT_EQ(controller->provided, 0) << "nothing changed";
    controller->show({1, 2, 3}, 7);
    EXPECT_EQ(controller->provided, 3) << "the same rows under a new section identifier";
    controller->provided = 0;
    controller->show({1, 2, 4}, 7);
    EXPECT_EQ(controller->provided, 1) << "within the section rows are diffed again";
}

// Only the changed middle of a long list is diffed; what lies in the unchanged head and tail still finds its
// row for reconfigures and still counts for duplicates.
TEST_F(TableViewTest, ChangesAtTheEndsOfALongListFindMarkedAndDuplicatedRows) {
    std::vector<int> ids;
    for (int id = 100; id < 1100; ++id) ids.push_back(id);
    controller->show(ids);
    ui::TableView& table = controller->tableView();
    table.scrollToRow({0, 998}, ui::TableViewScrollPosition::bottom, false);
    ui::TableViewCell* tailCell = table.cellForRowAt({0, 998});
    ASSERT_NE(tailCell, nullptr);

    ids.insert(ids.begin(), {1, 2});
    controller->texts[1098] = "1098, completed";
    controller->provided = 0;
    RowsController::DataSource::Snapshot snapshot;
    snapshot.appendSections({0});
    snapshot.appendItems(ids);
    snapshot.reconfigureItems({1098, 100});
    controller->dataSource->apply(snapshot);
    EXPECT_EQ(controller->provided, 3) << "the reconfigured row and two rows moved into view, not the whole list";
    EXPECT_EQ(table.cellForRowAt({0, 1000}), tailCell) << "the row moved down by two and kept its cell";
    EXPECT_EQ(ui::joinTexts(table.rowTexts()[1000]), "1098, completed");
    EXPECT_EQ(table.numberOfRowsInSection(0), 1002);

    snapshot = controller->dataSource->snapshot();
    snapshot.insertItemsBefore({1050}, 1);
    EXPECT_THROW(controller->dataSource->apply(snapshot), ui::InternalInconsistency) << "1050 is in the unchanged tail";
}

// Diffing only what lies between the unchanged head and tail of a section gives the updates a diff of every
// item gives, and those updates turn the old rows into the new; the hashes the data source keeps up to date
// between differences still find every duplicate.
TEST_F(TableViewTest, DiffableUpdatesOfTheChangedMiddleAreThoseOfAWholeDiff) {
    using DataSource = RowsController::DataSource;
    const std::vector<int> base = idsFrom(1, 300);
    auto with = [&](const std::function<void(std::vector<int>&)>& change) {
        std::vector<int> ids = base;
        change(ids);
        return ids;
    };
    const struct {
        const char* name;
        std::vector<int> old, now;
        std::vector<int> reconfigured, reloaded;
    } cases[] = {
        {"append at the end", base, with([](auto& ids) { ids.insert(ids.end(), {1001, 1002}); }), {}, {}},
        {"insert at the start", base, with([](auto& ids) { ids.insert(ids.begin(), 1001); }), {}, {}},
        {"insert at both ends", base, with([](auto& ids) { ids.insert(ids.begin(), 1001); ids.push_back(1002); }), {}, {}},
        {"delete in the middle", base, with([](auto& ids) { ids.erase(ids.begin() + 150, ids.begin() + 153); }), {}, {}},
        {"delete the first and the last", base, with([](auto& ids) { ids.erase(ids.begin()); ids.pop_back(); }), {}, {}},
        {"replace one in the middle", base, with([](auto& ids) { ids[120] = 1001; }), {}, {}},
        {"swap two", base, with([](auto& ids) { std::swap(ids[100], ids[200]); }), {}, {}},
        {"move one down", base, with([](auto& ids) { std::rotate(ids.begin() + 10, ids.begin() + 11, ids.begin() + 250); }), {}, {}},
        {"move one up", base, with([](auto& ids) { std::rotate(ids.begin() + 10, ids.begin() + 249, ids.begin() + 250); }), {}, {}},
        {"reverse a run", base, with([](auto& ids) { std::reverse(ids.begin() + 40, ids.begin() + 60); }), {}, {}},
        {"reconfigure in the head, middle and tail", base,
         with([](auto& ids) { ids.insert(ids.begin() + 150, 1001); }), {5, 150, 299, 1001}, {}},
        {"reconfigure and reload, nothing moved", base, base, {1, 300}, {2, 299}},
        {"reload a moved row and a kept one", base,
         with([](auto& ids) { std::swap(ids[100], ids[200]); ids.push_back(1001); }), {}, {101, 150}},
        {"from empty", {}, base, {}, {}},
        {"to empty", base, {}, {}, {}},
    };
    auto snapshotOf = [](const std::vector<int>& ids, const std::vector<int>& reconfigured, const std::vector<int>& reloaded) {
        DataSource::Snapshot snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(ids);
        snapshot.reconfigureItems(reconfigured);
        snapshot.reloadItems(reloaded);
        return snapshot;
    };
    auto sorted = [](std::vector<IndexPath> paths) {
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataSource::Snapshot old = snapshotOf(c.old, {}, {});
        const DataSource::Snapshot now = snapshotOf(c.now, c.reconfigured, c.reloaded);
        const auto middle = DataSource::updatesBetween(old, now);
        const auto whole = DataSource::updatesBetween(old, now, true);
        EXPECT_EQ(sorted(middle.deleted), sorted(whole.deleted));
        EXPECT_EQ(sorted(middle.inserted), sorted(whole.inserted));
        EXPECT_EQ(sorted(middle.reloaded), sorted(whole.reloaded));
        EXPECT_EQ(sorted(middle.reconfigured), sorted(whole.reconfigured));
        EXPECT_TRUE(middle.insertedSections.empty() && middle.deletedSections.empty() && middle.reloadedSections.empty());

        // The deletions (old places, from the back) then the insertions (new places, from the front) make the
        // new list; every marked row is named once, a reload by its old place and a reconfigure by its new one.
        std::vector<int> rows = c.old;
        const auto deleted = sorted(middle.deleted);
        for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) rows.erase(rows.begin() + it->row);
        for (const IndexPath& at : sorted(middle.inserted)) rows.insert(rows.begin() + at.row, c.now[static_cast<std::size_t>(at.row)]);
        EXPECT_EQ(rows, c.now);
        std::vector<int> reconfigured, reloaded;
        for (const IndexPath& at : middle.reconfigured) reconfigured.push_back(c.now[static_cast<std::size_t>(at.row)]);
        for (const IndexPath& at : middle.reloaded) reloaded.push_back(c.old[static_cast<std::size_t>(at.row)]);
        std::sort(reconfigured.begin(), reconfigured.end());
        std::sort(reloaded.begin(), reloaded.end());
        std::vector<int> expectedReconfigured = c.reconfigured, expectedReloaded = c.reloaded;
        std::sort(expectedReconfigured.begin(), expectedReconfigured.end());
        std::sort(expectedReloaded.begin(), expectedReloaded.end());
        // A marked row that moved is deleted and inserted, which draws it anew: it is not also marked.
        for (const IndexPath& at : middle.inserted) {
            std::erase(expectedReconfigured, c.now[static_cast<std::size_t>(at.row)]);
            std::erase(expectedReloaded, c.now[static_cast<std::size_t>(at.row)]);
        }
        EXPECT_EQ(reconfigured, expectedReconfigured);
        EXPECT_EQ(reloaded, expectedReloaded);

        // Applied to a table one after the other: each row of the new list is known, so adding it again fails,
        // while a row that left can come back.
        controller->show(c.old);
        controller->dataSource->apply(now);
        ASSERT_EQ(controller->dataSource->numberOfItems(), static_cast<int>(c.now.size()));
        for (const int id : c.now) {
            std::vector<int> twice = c.now;
            twice.push_back(id);
            EXPECT_THROW(controller->show(twice), ui::InternalInconsistency) << id << " is there already";
        }
        for (const int id : c.old) {
            if (std::find(c.now.begin(), c.now.end(), id) != c.now.end()) continue;
            std::vector<int> back = c.now;
            back.push_back(id);
            EXPECT_NO_THROW(controller->show(back)) << id << " left and comes back";
            controller->show(c.now);
        }
    }
}

// A difference over most of a long list (a new order) reloads the table instead of diffing it; the selected
// row stays selected where it went.
TEST_F(TableViewTest, AWholesaleChangeReloadsAndKeepsTheSelection) {
    std::vector<int> ids;
    for (int id = 100; id < 5100; ++id) ids.push_back(id);
    controller->show(ids);
    ui::TableView& table = controller->tableView();
    table.selectRow(IndexPath{0, 3}, false, ui::TableViewScrollPosition::none);
    std::reverse(ids.begin(), ids.end());
    controller->show(ids);
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 4996}}));
    ids.push_back(ids.front());
    EXPECT_THROW(controller->show(ids), ui::InternalInconsistency) << "duplicates are found on this road too";
}

// Many rows arriving at one end of a longer list (a burst of capture) are inserted, not reloaded: the rows on
// screen keep their cells and are not drawn again; duplicates are still found.
TEST_F(TableViewTest, ManyRowsArrivingAtAnEndOfALongListAreInsertedNotReloaded) {
    std::vector<int> ids = idsFrom(100000, 20000);
    controller->show(ids);
    ui::TableView& table = controller->tableView();
    ui::TableViewCell* top = table.cellForRowAt({0, 0});
    ASSERT_NE(top, nullptr);

    const std::vector<int> arriving = idsFrom(0, 3000);
    ids.insert(ids.end(), arriving.begin(), arriving.end());
    controller->provided = 0;
    controller->show(ids);
    EXPECT_EQ(table.cellForRowAt({0, 0}), top) << "the first row kept its cell";
    EXPECT_LT(controller->provided, 5) << "the rows on screen were not drawn again";
    EXPECT_EQ(table.numberOfRowsInSection(0), 23000);

    auto repeated = ids;
    repeated.insert(repeated.end(), {-1, -2, 100000});
    EXPECT_THROW(controller->show(repeated), ui::InternalInconsistency) << "100000 is in the unchanged head";
    repeated = ids;
    repeated.insert(repeated.end(), 2500, -7);
    EXPECT_THROW(controller->show(repeated), ui::InternalInconsistency) << "an arriving row twice";
}

// Rows arriving one at a time (a capture's refreshes) are known as they come, few or many of them: adding one
// again fails, whether it came lately or long ago, and a row that left can come back.
TEST_F(TableViewTest, RowsArrivingOneAtATimeAreKnownAsTheyCome) {
    for (const int arrivals : {10, 4500}) {
        SCOPED_TRACE(arrivals);
        std::vector<int> ids = idsFrom(100000, 1000);
        controller->show(ids);
        for (int id = 0; id < arrivals; ++id) {
            ids.push_back(id);
            controller->show(ids);
        }
        for (const int id : {100000, 100999, 0, arrivals / 2, arrivals - 1}) {
            auto twice = ids;
            twice.push_back(id);
            EXPECT_THROW(controller->show(twice), ui::InternalInconsistency) << id << " is there already";
        }
        // Rows leave (the first of those that came among them), and one comes back.
        std::vector<int> fewer(ids.begin() + 1, ids.end());
        std::erase(fewer, 0);
        controller->show(fewer);
        fewer.push_back(0);
        EXPECT_NO_THROW(controller->show(fewer)) << "0 left and comes back";
        fewer.push_back(100000);
        EXPECT_NO_THROW(controller->show(fewer)) << "100000 left and comes back";
        fewer.push_back(1);
        EXPECT_THROW(controller->show(fewer), ui::InternalInconsistency) << "1 is there already";
    }
}

// The row with the keyboard's focus keeps its cell when rows arriving above push it far out of view: the cell
// goes with the row's item and is not handed to a row that took its place on screen.
TEST_F(TableViewTest, TheFocusedRowKeepsItsCellWhenRowsArrivingPushItOutOfView) {
    std::vector<int> ids = idsFrom(100000, 20000);
    controller->show(ids);
    ui::TableView& table = controller->tableView();
    table.allowsFocus = true;
    ASSERT_TRUE(table.userFocusRow({0, 1}));
    ui::TableViewCell* focused = table.cellForRowAt({0, 1});
    ASSERT_NE(focused, nullptr);

    const std::vector<int> arriving = idsFrom(0, 3000);
    ids.insert(ids.begin(), arriving.begin(), arriving.end());
    controller->show(ids);
    EXPECT_EQ(table.focusedIndexPath(), (IndexPath{0, 3001})) << "the focus follows its row";
    EXPECT_EQ(table.cellForRowAt({0, 3001}), focused) << "its cell went with it";
    for (const IndexPath& ip : table.indexPathsForVisibleRows()) EXPECT_NE(table.cellForRowAt(ip), focused) << ip.row;

    // While the focus is elsewhere (the menu bar), the row it comes back to keeps its cell too.
    table.userLeaveFocus();
    const std::vector<int> more = idsFrom(-3000, 3000);
    ids.insert(ids.begin(), more.begin(), more.end());
    controller->show(ids);
    EXPECT_EQ(table.cellForRowAt({0, 6001}), focused);

    // Once the focus is on another row, the far row's cell goes back to the pool like any other.
    ASSERT_TRUE(table.userFocusRow({0, 0}));
    EXPECT_EQ(table.cellForRowAt({0, 6001}), nullptr);
}

TEST_F(TableViewTest, ReusedCellsKeepTheirOldContents) {
    controller->show({4});
    EXPECT_EQ(controller->column(), (std::vector<std::string>{"one"})) << "item 4 got the recycled cell of row 0";
}

TEST_F(TableViewTest, InconsistentUpdatesFailLoudly) {
    auto snapshot = controller->dataSource->snapshot();
    snapshot.appendItems({2});
    EXPECT_THROW(controller->dataSource->apply(snapshot), ui::InternalInconsistency) << "duplicate identifiers";

    // The data source already shows three rows; claiming an insertion contradicts its count.
    ui::TableView& table = controller->tableView();
    try {
        table.insertRows({{0, 3}}, ui::TableViewRowAnimation::automatic);
        FAIL() << "expected an inconsistency";
    } catch (const ui::InternalInconsistency& error) {
        EXPECT_NE(std::string(error.what()).find("attempt to insert row"), std::string::npos) << error.what();
    }
    EXPECT_THROW(table.deleteRows({{0, 0}}, ui::TableViewRowAnimation::automatic), ui::InternalInconsistency);
    EXPECT_THROW(table.dequeueReusableCell("unregistered", {0, 0}), ui::InternalInconsistency);
}

TEST_F(TableViewTest, TapsSelectOneRowOrToggleSeveralInEditingMode) {
    struct Recorder : ui::View, ui::TableViewDelegate {
        std::vector<std::string> calls;
        void didSelectRowAt(ui::TableView&, const IndexPath& ip) override { calls.push_back("select " + std::to_string(ip.row)); }
        void didDeselectRowAt(ui::TableView&, const IndexPath& ip) override {
            calls.push_back("deselect " + std::to_string(ip.row));
        }
    };
    auto recorder = std::make_shared<Recorder>();
    ui::TableView& table = controller->tableView();
    table.delegate = recorder.get();
    table.allowsMultipleSelectionDuringEditing = true;

    table.userTapRow({0, 0});
    table.userTapRow({0, 2});
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 2}}));
    EXPECT_TRUE(table.cellForRowAt({0, 2})->isSelected());

    controller->setEditing(true, true);
    EXPECT_TRUE(table.indexPathsForSelectedRows().empty()) << "editing starts with no selection";
    table.userTapRow({0, 0});
    table.userTapRow({0, 1});
    table.userTapRow({0, 0});
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"select 0", "deselect 0", "select 2", "select 0", "select 1",
                                                         "deselect 0"}));

    controller->texts.erase(1);
    controller->show({2, 3});
    EXPECT_EQ(table.indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}})) << "selection follows its row";
}

TEST_F(TableViewTest, SwipeAndContextMenuActionsComeFromTheDelegate) {
    struct Actions : ui::View, ui::TableViewDelegate {
        std::vector<std::string> performed;
        std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(
            ui::TableView&, const IndexPath& ip) override {
            auto remove = ui::ContextualAction::make(ui::ContextualActionStyle::destructive, "Delete",
                                                     [this, ip](ui::ContextualAction&, ui::View&, auto completion) {
                                                         performed.push_back("delete " + std::to_string(ip.row));
                                                         completion(true);
                                                     });
            return ui::SwipeActionsConfiguration{{remove}};
        }
        std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const IndexPath& ip,
                                                                                     ui::CGPoint) override {
            return ui::ContextMenuConfiguration{std::nullopt, [this, ip](auto) {
                auto copy = ui::Action::make("Copy", std::nullopt, [this, ip](ui::Action&) {
                    performed.push_back("copy " + std::to_string(ip.row));
                });
                return ui::Menu::make("", {copy});
            }};
        }
    };
    auto actions = std::make_shared<Actions>();
    ui::TableView& table = controller->tableView();
    table.delegate = actions.get();

    EXPECT_EQ(table.userPerformSwipeAction({0, 1}, false, "Delete"), true);
    EXPECT_FALSE(table.userSwipeRow({0, 1}, true)) << "no leading actions";
    auto menu = table.userOpenContextMenu({0, 2});
    ASSERT_TRUE(menu);
    EXPECT_EQ(ui::menuTitles(*menu), (std::vector<std::string>{"Copy"}));
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Copy"}));
    EXPECT_EQ(actions->performed, (std::vector<std::string>{"delete 1", "copy 2"}));
}

TEST_F(TableViewTest, RowsDragOntoDropTargets) {
    struct Drag : ui::View, ui::TableViewDragDelegate {
        std::vector<ui::DragItem> itemsForBeginningDragSession(ui::TableView&, const ui::DragSession&, const IndexPath& ip) override {
            return {ui::DragItem{{static_cast<std::uint8_t>(ip.row)}}};
        }
    };
    struct Target : ui::DropTarget {
        std::vector<std::uint8_t> received;
        bool canHandleDrop(const std::vector<std::uint8_t>& payload) override { return payload.size() == 1; }
        void performDrop(const std::vector<std::uint8_t>& payload) override { received = payload; }
    };
    auto drag = std::make_shared<Drag>();
    Target target;
    controller->tableView().dragDelegate = drag.get();
    EXPECT_TRUE(controller->tableView().userDragRow({0, 2}, target));
    EXPECT_EQ(target.received, (std::vector<std::uint8_t>{2}));
}

}  // namespace

namespace {

// A reorderable list kept in a plain vector, as the rule lists keep theirs.
class ReorderController : public ui::TableViewController {
public:
    void viewDidLoad() override { tableView().registerClass<ui::TableViewCell>("cell"); }
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(names.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView& table, const IndexPath& ip) override {
        ++asked;
        auto cell = table.dequeueReusableCell("cell", ip);
        cell->textLabel()->setText(names[static_cast<std::size_t>(ip.row)]);
        return cell;
    }
    bool canMoveRowAt(ui::TableView&, const IndexPath&) override { return true; }
    void moveRowAt(ui::TableView&, const IndexPath& from, const IndexPath& to) override {
        auto name = names[static_cast<std::size_t>(from.row)];
        names.erase(names.begin() + from.row);
        names.insert(names.begin() + to.row, name);
    }
    std::vector<std::string> names{"a", "b", "c"};
    int asked = 0;
};

TEST_F(WindowFixture, MovingARowInEditingModeMovesTheRecordAndItsCell) {
    auto controller = show(std::make_shared<ReorderController>());
    ui::TableView& table = controller->tableView();
    EXPECT_FALSE(table.userMoveRow({0, 0}, {0, 2})) << "only in editing mode";
    controller->setEditing(true, false);
    const int askedBefore = controller->asked;
    EXPECT_TRUE(table.userMoveRow({0, 0}, {0, 2}));
    EXPECT_EQ(controller->names, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(controller->asked, askedBefore);
    EXPECT_EQ(ui::joinTexts(table.rowTexts()[2]), "a");
}

}  // namespace

namespace versioned {
// Rows that are one row whatever their version: a snapshot bringing a row with other values redraws it in place.
struct VersionedRow {
    int id;
    std::string text;
    friend bool operator==(const VersionedRow& a, const VersionedRow& b) { return a.id == b.id; }
    bool sameContent(const VersionedRow& other) const { return text == other.text; }
};

}  // namespace versioned

template <> struct std::hash<versioned::VersionedRow> {
    std::size_t operator()(const versioned::VersionedRow& row) const { return std::hash<int>{}(row.id); }
};

namespace versioned {

using ui::IndexPath;

class WindowFixtureTableTest : public WindowFixture {};

class VersionedRowsController : public ui::TableViewController {
public:
    using DataSource = ui::TableViewDiffableDataSource<int, VersionedRow>;
    void viewDidLoad() override {
        tableView().registerClass<ui::TableViewCell>("cell");
        dataSource = std::make_shared<DataSource>(tableView(), [this](ui::TableView& table, const IndexPath& ip, const VersionedRow& row) {
            ++provided;
            auto cell = table.dequeueReusableCell("cell", ip);
            cell->textLabel()->setText(row.text);
            return cell;
        });
    }
    void show(const std::vector<VersionedRow>& rows) {
        DataSource::Snapshot snapshot;
        snapshot.appendSections({0});
        snapshot.appendItems(rows);
        dataSource->apply(snapshot);
    }
    std::shared_ptr<DataSource> dataSource;
    int provided = 0;
};

TEST_F(WindowFixtureTableTest, ARowWhoseValuesChangedIsDrawnAgainWhenTheSnapshotIsApplied) {
    auto controller = show(std::make_shared<VersionedRowsController>());
    controller->show({{1, "one"}, {2, "two"}, {3, "three"}});
    controller->provided = 0;
    // The same rows, one of them with another value (a flag set elsewhere): only that row is drawn again.
    controller->show({{1, "one"}, {2, "two, flagged"}, {3, "three"}});
    EXPECT_EQ(controller->provided, 1);
    EXPECT_EQ(ui::joinTexts(controller->tableView().rowTexts()[1]), "two, flagged");
    controller->provided = 0;
    controller->show({{1, "one"}, {2, "two, flagged"}, {3, "three"}});
    EXPECT_EQ(controller->provided, 0);
}

}  // namespace versioned
