#include "App/History/ColumnTableController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "App/Model/RowColumn.h"
#include "App/Rules/Settings.h"
#include "Platform/UI/ViewAccessibility.h"
#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

using ui::IndexPath;

// A row of the test's own: a name in the host column, a status shown in red.
struct NamedRow {
    foundation::UUID uuid;
    std::string name;
    std::optional<std::string> status;
    friend bool operator==(const NamedRow& a, const NamedRow& b) { return a.uuid == b.uuid; }
};

int textReads = 0;

}  // namespace

template <> struct ColumnListing<NamedRow> {
    static foundation::UUID uuid(const NamedRow& row) { return row.uuid; }
    static std::optional<std::string> text(const NamedRow& row, Column::Kind kind) {
        ++textReads;
        if (kind == Column::Kind::host) return row.name;
        if (kind == Column::Kind::statusCode) return row.status;
        return std::nullopt;
    }
    static std::optional<ui::Color> color(const NamedRow& row, Column::Kind kind) {
        if (kind == Column::Kind::statusCode && row.status) return ui::Color::systemRed();
        return std::nullopt;
    }
};

}  // namespace tarn

template <> struct std::hash<tarn::NamedRow> {
    std::size_t operator()(const tarn::NamedRow& row) const noexcept { return std::hash<foundation::UUID>{}(row.uuid); }
};

namespace tarn {
namespace {

using Table = ColumnTableController<NamedRow>;

std::vector<Column> threeColumns() {
    return {{Column::Kind::host, 140, false}, {Column::Kind::statusCode, 60, false}, {Column::Kind::notes, 300, false}};
}

std::vector<NamedRow> namedRows(int count) {
    std::vector<NamedRow> rows;
    for (int i = 0; i < count; ++i) rows.push_back({foundation::UUID(), "row " + std::to_string(i), std::nullopt});
    return rows;
}

class ColumnTableTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        table = show(std::make_shared<Table>(threeColumns(), std::vector<NamedRow>{},
                                             Sorting{Column::Kind::host, Sorting::Order::descending}, 10, 40));
        table->selectingRow = [this](int row) { selected.push_back(row); };
        table->sortingColumn = [this](const Sorting& sorting) { sortings.push_back(sorting); };
        table->resizingColumn = [this](Column::Kind kind, double width) { widths.push_back({kind, width}); };
        drain();
    }
    void showRows(int count) {
        table->rows = namedRows(count);
        table->apply(false);
    }
    ColumnTableCellBase& cell(int row) {
        auto* found = dynamic_cast<ColumnTableCellBase*>(table->tableView().cellForRowAt({0, row}));
        EXPECT_NE(found, nullptr) << "row " << row << " has no cell";
        return *found;
    }
    ColumnTableHeader& header() {
        auto* found = dynamic_cast<ColumnTableHeader*>(table->tableView().headerView(0));
        EXPECT_NE(found, nullptr);
        return *found;
    }
    void tapRow(int row) { ui::userTap(*cell(row).collectionView, {20, 20}); }
    std::vector<int> selectedRows() {
        std::vector<int> rows;
        for (const auto& indexPath : table->tableView().indexPathsForSelectedRows()) rows.push_back(indexPath.row);
        return rows;
    }

    std::shared_ptr<Table> table;
    std::vector<int> selected;
    std::vector<Sorting> sortings;
    std::vector<std::pair<Column::Kind, double>> widths;
};

TEST_F(ColumnTableTest, RowsShowTheirColumnTextsInTheOrderHanded) {
    table->rows = {{foundation::UUID(), "b.test", "404"}, {foundation::UUID(), "a.test", std::nullopt}};
    table->apply(true);
    EXPECT_EQ(table->tableView().rowTexts(), (std::vector<std::vector<std::string>>{{"b.test", "404"}, {"a.test"}}));
    auto& status = *dynamic_cast<ColumnTableCollectionCell*>(cell(0).collectionView->cellForItemAt({0, 1}));
    EXPECT_EQ(status.label->textColor, ui::Color::systemRed());
    EXPECT_EQ(status.label->textAlignment, ui::TextAlignment::right);
    EXPECT_EQ(status.frame, ui::CGRect::make(140, 0, 60, 40));
    EXPECT_EQ(ui::visibleTexts(header()), (std::vector<std::string>{"Host", "Status", "Notes"}));
}

// The history hands a table a snapshot made off the main queue and keeps no list of rows in it: the table's first
// drawing, which follows its view's loading, must not replace that snapshot with the empty list.
TEST_F(ColumnTableTest, ASnapshotAppliedAsTheViewLoadsStaysShown) {
    auto fresh = std::make_shared<Table>(threeColumns(), std::vector<NamedRow>{}, Sorting{Column::Kind::host, Sorting::Order::descending},
                                         10, 40);
    Table::DataSource::Snapshot snapshot;
    snapshot.appendSections({ColumnTableSection{threeColumns()}});
    snapshot.appendItems(namedRows(3));
    fresh->applySnapshot(std::move(snapshot), false);
    show(fresh);
    drain();
    EXPECT_EQ(fresh->tableView().numberOfRowsInSection(0), 3);
}

TEST_F(ColumnTableTest, WithoutRowsNothingIsSelectedOrTold) {
    table->selectFirstRowIfNeeded();
    table->goToTop();
    table->goToBottom();
    ui::MainQueue::shared().advance(0.1);
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(selectedRows().empty());
}

TEST_F(ColumnTableTest, ATapLeavesOnlyTheTappedRowSelectedAndTellsItOnce) {
    showRows(10);
    table->tableView().selectRow(IndexPath{0, 2}, false, ui::TableViewScrollPosition::none);
    table->tableView().selectRow(IndexPath{0, 5}, false, ui::TableViewScrollPosition::none);
    ASSERT_EQ(selectedRows(), (std::vector<int>{2, 5}));
    tapRow(7);
    EXPECT_EQ(selectedRows(), std::vector<int>{7});
    EXPECT_EQ(selected, std::vector<int>{7});
    EXPECT_EQ(table->selectedRow()->name, "row 7");
}

TEST_F(ColumnTableTest, GoingToTheEndsSelectsTheRowAMomentLater) {
    showRows(3);
    table->goToBottom();
    EXPECT_EQ(selected, std::vector<int>{2});
    EXPECT_TRUE(selectedRows().empty());
    ui::MainQueue::shared().advance(0.01);
    EXPECT_EQ(selectedRows(), std::vector<int>{2});
    table->goToTop();
    EXPECT_TRUE(selectedRows().empty()) << "the old selection goes at once";
    ui::MainQueue::shared().advance(0.01);
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    table->selectFirstRowIfNeeded();
    EXPECT_EQ(selected, (std::vector<int>{2, 0})) << "a row is already selected";
}

TEST_F(ColumnTableTest, ADragBelowTheHeaderBandCarriesTheRowsUUID) {
    showRows(20);
    ui::TableView& view = table->tableView();
    view.userScroll({0, 200});
    const IndexPath row = view.indexPathsForVisibleRows().front();
    const ui::CGFloat top = view.contentOffset().y;
    EXPECT_TRUE(view.userBeginDrag(row, ui::CGPoint{50, top + 30}).empty());
    const auto items = view.userBeginDrag(row, ui::CGPoint{50, top + 60});
    ASSERT_EQ(items.size(), 1u);
    const auto& bytes = table->rows[static_cast<std::size_t>(row.row)].uuid.bytes();
    EXPECT_EQ(items[0].data, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(items[0].isLocalOnly);
}

TEST_F(ColumnTableTest, ColumnChangesDrawEveryRowAgainAndRowChangesOnlyTheNew) {
    showRows(5);
    textReads = 0;
    table->rows.insert(table->rows.begin(), NamedRow{foundation::UUID(), "new", std::nullopt});
    table->apply(true);
    EXPECT_EQ(textReads, 3) << "one new row of three columns";
    textReads = 0;
    table->columns[1].width = 61;
    table->apply(false);
    EXPECT_EQ(textReads, 6 * 3) << "a new width is a new section";
    EXPECT_EQ(cell(0).columns[1].width, 61);
}

TEST_F(ColumnTableTest, RowsAndHeaderScrollSidewaysTogether) {
    table->columns[2].width = 1200;  // wider than the window
    showRows(60);
    ColumnTableCellBase& dragged = cell(3);
    dragged.collectionView->userScroll({120, 0});
    EXPECT_EQ(table->offset, 120);
    for (int row : {0, 3, 10}) EXPECT_EQ(cell(row).collectionView->contentOffset().x, 120) << row;
    EXPECT_EQ(header().scrollView->contentOffset().x, 120);
    table->tableView().scrollToRow({0, 55}, ui::TableViewScrollPosition::bottom, false);
    EXPECT_EQ(cell(55).collectionView->contentOffset().x, 120) << "a row configured later takes the position";

    int reported = 0;
    cell(55).scrolling = [&reported](ui::CGFloat) { ++reported; };
    cell(55).setOffset(30);
    EXPECT_EQ(reported, 0) << "positions set by the table are not reported back";
}

TEST_F(ColumnTableTest, WithoutRowsTheHeaderScrollsSidewaysAndRowsFollowIt) {
    table->columns[2].width = 1200;  // wider than the window
    table->updateHeader();
    header().scrollView->userScroll({300, 0});
    EXPECT_EQ(header().scrollView->contentOffset().x, 300) << "the header band scrolls by itself";
    EXPECT_EQ(table->offset, 300);
    showRows(3);
    EXPECT_EQ(cell(0).collectionView->contentOffset().x, 300) << "rows that come later take its position";
    EXPECT_EQ(header().scrollView->contentOffset().x, 300);
}

// The Time column at its default width holds a date and time of any month, as the cell's label measures it in
// the fonts the page draws with.
TEST_F(ColumnTableTest, TheDefaultTimeColumnHoldsADateAndTimeOfAnyMonth) {
    for (const auto* defaults : {&Settings::defaultHTTPColumns(), &Settings::defaultWebSocketColumns()}) {
        const auto time = std::find_if(defaults->begin(), defaults->end(),
                                       [](const Column& column) { return column.kind == Column::Kind::requestStartDate; });
        ASSERT_NE(time, defaults->end());
        ColumnTableCollectionCell cell;
        for (int month = 0; month < 12; ++month) {
            // A day late in each month of 2026, 23:59:59 UTC (two-digit days and hours whatever the zone).
            const double day = 20454 + 26 + month * 30.44;
            cell.label->setText(historyDateFormatter().string(foundation::Date::fromUnix(std::floor(day) * 86400 + 86399)));
            EXPECT_LE(cell.label->intrinsicContentSize().width, time->width - 2 * cell.textInset) << *cell.label->text();
        }
    }
}

// At their default widths the columns show a six-digit ID whole, and every header title whole, also beside
// the sort indicator of the column sorted by.
TEST_F(ColumnTableTest, DefaultWidthsShowSixDigitIDsAndEveryHeaderTitleWhole) {
    for (const auto* defaults : {&Settings::defaultHTTPColumns(), &Settings::defaultWebSocketColumns()}) {
        ColumnTableCollectionCell cell;
        cell.label->setText("#999999");
        EXPECT_LE(cell.label->intrinsicContentSize().width, defaults->front().width - 2 * cell.textInset);
        for (const Column& sorted : *defaults) {
            header().configure(*defaults, Sorting{sorted.kind, Sorting::Order::descending}, 0);
            for (std::size_t i = 0; i < defaults->size(); ++i) {
                auto& view = *header().columnViews[i];
                view.layoutIfNeeded();
                auto* title = dynamic_cast<ui::Button*>(view.arrangedSubviews().front().get());
                ASSERT_NE(title, nullptr);
                EXPECT_LE(title->titleLabel().intrinsicContentSize().width, title->frame.size.width)
                    << title->currentTitle().value_or("") << " sorted by " << tarn::title(sorted.kind);
            }
        }
    }
}

TEST_F(ColumnTableTest, HeaderTapsSortNewColumnsDescendingAndToggleTheSortedOne) {
    showRows(2);
    auto tapTitle = [this](const std::string& title) {
        for (const auto& columnView : header().columnViews) {
            auto* button = dynamic_cast<ui::Button*>(columnView->arrangedSubviews().front().get());
            if (button->currentTitle() == title) return button->userTap(), void();
        }
        ADD_FAILURE() << "no title " << title;
    };
    tapTitle("Host");
    tapTitle("Host");
    tapTitle("Status");
    ASSERT_EQ(sortings.size(), 3u);
    EXPECT_EQ(sortings[0].order, Sorting::Order::ascending);
    EXPECT_EQ(sortings[1].order, Sorting::Order::descending);
    EXPECT_EQ(sortings[2].kind, Column::Kind::statusCode);
    EXPECT_EQ(sortings[2].order, Sorting::Order::descending);
    // The indicator moved to the new column when the table rebuilt its header.
    EXPECT_EQ(header().columnViews[0]->arrangedSubviews().size(), 2u);
    ASSERT_EQ(header().columnViews[1]->arrangedSubviews().size(), 3u);
    auto* indicator = dynamic_cast<ui::Button*>(header().columnViews[1]->arrangedSubviews()[1].get());
    EXPECT_EQ(indicator->currentImage()->name(), "chevron.down");
    indicator->userTap();
    EXPECT_EQ(sortings.back().order, Sorting::Order::ascending);
}

TEST_F(ColumnTableTest, DraggingAHandleResizesItsColumnNeverBelowFiftyAndMovesTheOthers) {
    showRows(3);
    auto handle = header().columnViews[0]->arrangedSubviews().back();
    // From the handle's middle to well left of the column's start.
    ui::userLongPress(*handle, {10, 20}, {{40, 20}, {-300, 20}});
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0].first, Column::Kind::host);
    EXPECT_EQ(widths[0].second, 170);
    EXPECT_EQ(widths[1].second, 50);
    EXPECT_EQ(table->columns[0].width, 50);
    EXPECT_EQ(header().columnViews[1]->frame.origin.x, 10 + 50);
    EXPECT_EQ(header().columnViews[2]->frame.origin.x, 10 + 50 + 60);
    EXPECT_EQ(cell(1).collectionView->cellForItemAt({0, 1})->frame.origin.x, 50) << "rows follow the new width";
}

// A handle whose column is gone (its header was configured with fewer columns since) resizes nothing.
TEST_F(ColumnTableTest, AHandleBeyondTheColumnsResizesNothing) {
    showRows(1);
    auto stale = header().columnViews[2]->arrangedSubviews().back();
    header().configure({threeColumns()[0]}, table->sorting, 0);
    ui::userLongPress(*stale, {10, 20}, {{80, 20}});
    EXPECT_TRUE(widths.empty());
    EXPECT_EQ(header().columns.size(), 1u);
}

// A row height that is not positive makes no division: sideways scrolling still reaches the rows in view.
TEST_F(ColumnTableTest, AFlatRowHeightStillScrollsTheRowsInView) {
    auto flat = show(std::make_shared<Table>(threeColumns(), namedRows(3), Sorting{}, 10, 0));
    drain();
    flat->scrollColumns(30);
    auto* first = dynamic_cast<ColumnTableCellBase*>(flat->tableView().cellForRowAt({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->collectionView->contentOffset().x, 30);
}

TEST_F(ColumnTableTest, FocusTurnsDefaultTextsWhiteWhileRowColoursStay) {
    table->rows = {{foundation::UUID(), "a.test", "500"}};
    table->apply(false);
    auto label = [this](int item) {
        return dynamic_cast<ColumnTableCollectionCell*>(cell(0).collectionView->cellForItemAt({0, item}))->label;
    };
    EXPECT_EQ(label(0)->textColor, ui::Color::label());
    ASSERT_TRUE(table->tableView().userFocusRow({0, 0}));
    EXPECT_EQ(label(0)->textColor, ui::Color::white());
    EXPECT_EQ(label(1)->textColor, ui::Color::systemRed());
    EXPECT_EQ(cell(0).selectedBackgroundView->backgroundColor, ui::Color::systemBlue());
    EXPECT_EQ(selected, std::vector<int>{0}) << "selection follows focus";
}

// The keyboard on a row that is deleted goes to the row in its place, which is not selected (a deleted selected
// row leaves no row selected, the owner hears of no new one) and is drawn in the label's colour on no blue,
// never white on white; Go to Bottom takes the keyboard along to the row it shows.
TEST_F(ColumnTableTest, TheKeyboardFollowsADeleteAndGoToBottom) {
    showRows(30);
    ui::TableView& view = table->tableView();
    ASSERT_TRUE(view.userFocusRow({0, 2}));
    auto text = [this](int row) {
        return dynamic_cast<ColumnTableCollectionCell*>(cell(row).collectionView->cellForItemAt({0, 0}))->label->textColor;
    };
    table->rows.erase(table->rows.begin() + 2);
    table->apply(false);
    EXPECT_EQ(view.focusedIndexPath(), (IndexPath{0, 2}));
    const std::size_t told = selected.size();
    drain();
    EXPECT_EQ(view.focusedIndexPath(), (IndexPath{0, 2}));
    EXPECT_EQ(selectedRows(), std::vector<int>{});
    EXPECT_EQ(selected.size(), told) << "no row chosen for the person";
    EXPECT_EQ(table->selectedRow(), std::nullopt);
    EXPECT_EQ(text(2), ui::Color::label()) << "not selected: no blue behind it, its texts in the label's colour";

    table->goToBottom();
    EXPECT_EQ(view.focusedIndexPath(), (IndexPath{0, 28}));
    EXPECT_EQ(selected.back(), 28);
    ui::MainQueue::shared().advance(0.01);
    EXPECT_EQ(selectedRows(), std::vector<int>{28});
    EXPECT_EQ(text(28), ui::Color::white());
    // Without the keyboard in the table, Go to Top moves no focus, and Tab comes back at the row selected.
    view.userLeaveFocus();
    table->goToTop();
    ui::MainQueue::shared().advance(0.01);
    EXPECT_EQ(view.focusedIndexPath(), std::nullopt);
    EXPECT_EQ(view.focusEntry(), (IndexPath{0, 0}));
}

// Each column's header reads as a header, the sorted one with its order; a column's edge takes keys a step at a
// time (the rows follow, the owner hears), never below 50 points, and says its width.
TEST_F(ColumnTableTest, HeadersSayTheirSortAndEdgesResizeByKeys) {
    showRows(3);
    const ui::ViewAccessibility* host = ui::accessibilityOf(*header().columnViews[0]);
    ASSERT_TRUE(host && host->header);
    EXPECT_EQ(host->value, "Sorted descending");
    ASSERT_TRUE(ui::accessibilityOf(*header().columnViews[1]));
    EXPECT_EQ(ui::accessibilityOf(*header().columnViews[1])->value, std::nullopt);
    EXPECT_EQ(header().columnViews[1]->accessibilityLabel, "Status");

    auto edge = header().columnViews[0]->arrangedSubviews().back();
    ui::ViewAccessibility* keys = ui::accessibilityOf(*edge);
    ASSERT_TRUE(keys && keys->adjustable && keys->adjust);
    EXPECT_EQ(keys->value, "140");
    keys->adjust(true);
    EXPECT_EQ(widths.back(), (std::pair<Column::Kind, double>{Column::Kind::host, 150}));
    EXPECT_EQ(keys->value, "150");
    EXPECT_EQ(header().columnViews[1]->frame.origin.x, 10 + 150);
    EXPECT_EQ(cell(1).collectionView->cellForItemAt({0, 1})->frame.origin.x, 150) << "rows follow the new width";
    for (int i = 0; i < 12; ++i) keys->adjust(false);
    EXPECT_EQ(table->columns[0].width, 50);
    EXPECT_EQ(keys->value, "50");
}

TEST_F(ColumnTableTest, ContextMenusComeFromTheOwnerWithTheRow) {
    showRows(3);
    EXPECT_FALSE(table->tableView().userOpenContextMenu({0, 1})) << "no callback, no menu";
    std::vector<std::string> asked;
    table->contextMenuConfiguration = [&asked](const IndexPath&, const NamedRow& row) {
        asked.push_back(row.name);
        return ui::ContextMenuConfiguration{std::nullopt, [](auto) { return ui::Menu::make("", {}); }};
    };
    EXPECT_TRUE(table->tableView().userOpenContextMenu({0, 1}));
    EXPECT_EQ(asked, std::vector<std::string>{"row 1"});
}

}  // namespace
}  // namespace tarn
