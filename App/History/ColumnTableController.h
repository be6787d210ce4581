#pragma once
// The multi-column list of the regular-width history screens, generic over its row type: it shows the rows it
// is handed, in the order handed, in the columns handed, and never filters or sorts. A header band carries the
// column titles, the sort indicator and resize handles; all rows and the header scroll sideways together. It
// tells its owner about a selected row, a sort request, a column's new width and a row's context menu.
//
// Rows are the items of a diffable data source with one section, identified by the visible columns: a change
// of columns draws every row again, a change of rows alone is diffed row by row. A row can be dragged out as
// its UUID's 16 bytes, for the app's own process only.
//
//   auto table = std::make_shared<ColumnTableController<MyRow>>(columns, std::vector<MyRow>{}, sorting, 10, 40);
//   table->selectingRow = [](int row) { ... };
//   table->rows = rowsFromTheStore;
//   table->apply(true);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "App/History/ColumnListable.h"
#include "App/History/ColumnTableCell.h"
#include "App/History/ColumnTableHeader.h"
#include "App/Rules/Column.h"
#include "Platform/UI/DiffableDataSource.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// The one section of every snapshot: the columns it shows. Sections with the same columns (kinds and widths,
// in order) are the same section.
struct ColumnTableSection {
    std::vector<Column> columns;
    friend bool operator==(const ColumnTableSection& a, const ColumnTableSection& b) { return a.columns == b.columns; }
};

// The table without its row type: columns, header, sideways scrolling, resizing, selection and drags.
class ColumnTableBase : public ui::TableViewController, public ui::TableViewDragDelegate {
public:
    ColumnTableBase(std::vector<Column> columns, Sorting sorting, ui::CGFloat textInset, ui::CGFloat rowHeight);
    ~ColumnTableBase() override;
    std::string kind() const override { return "ColumnTableController"; }

    std::function<void(int)> selectingRow;
    // Told when the person took the last selected row out of the selection (a Ctrl-click).
    std::function<void()> deselectingAll;
    std::function<void(const Sorting&)> sortingColumn;
    std::function<void(Column::Kind, double)> resizingColumn;
    std::vector<Column> columns;
    Sorting sorting;
    const ui::CGFloat textInset;
    const ui::CGFloat rowHeight;
    // The sideways position shared by every row and the header.
    ui::CGFloat offset = 0;
    const std::string headerView = "header";
    const std::string tableCell = "cell";

    void viewDidLoad() override;

    // Selects row 0 and tells `selectingRow` when nothing is selected and there are rows.
    void selectFirstRowIfNeeded();
    // Selects the first or the last row, scrolled to the top or the bottom.
    void goToTop();
    void goToBottom();
    virtual void scrollColumns(ui::CGFloat offset);
    virtual void resizeColumn(Column::Kind kind, double width);
    virtual void updateHeader();
    // The row cells near the visible rows, and the selected row's.
    virtual std::vector<ColumnTableCellBase*> columnCells();

    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
    std::optional<ui::CGFloat> heightForHeaderInSection(ui::TableView&, int) override { return rowHeight; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    void didDeselectRowAt(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::optional<ui::IndexPath> indexPathForPreferredFocusedView(ui::TableView&) override;
    bool shouldBeginMultipleSelectionInteractionAt(ui::TableView&, const ui::IndexPath&) override { return true; }
    std::vector<ui::DragItem> itemsForBeginningDragSession(ui::TableView&, const ui::DragSession& session,
                                                           const ui::IndexPath& indexPath) override;

protected:
    // A tap on a row cell: that row alone becomes selected, and the owner hears of it once.
    void rowTapped(ColumnTableCellBase& cell);
    // Hands the cell the table's callbacks.
    void connect(ColumnTableCellBase& cell);
    // The selected row the user means: the one selected last while it stays selected, else the first.
    std::optional<ui::IndexPath> selectedIndexPath();
    // Every selected row, in table order.
    std::vector<ui::IndexPath> selectedIndexPaths();
    virtual int itemCount() const = 0;
    virtual std::optional<foundation::UUID> rowUUID(const ui::IndexPath& indexPath) const = 0;

private:
    void goToRow(int row, ui::TableViewScrollPosition position);
    // Remembers the row's identity and tells the owner.
    void rowSelected(const ui::IndexPath& indexPath);
    // After rows left the selection: once the user action is over, the owner hears of the row now meant (or
    // that none is left) when that is another row than the one it was last told.
    void selectionShrank();
    std::unordered_map<foundation::UUID, ui::IndexPath> selectedUUIDs();

    // The identities of the rows selected, each with when it was chosen (a count); the last one chosen that is
    // still selected is the row the user means.
    std::unordered_map<foundation::UUID, std::uint64_t> selectionOrder_;
    std::uint64_t choices_ = 0;
    std::size_t pruneAt_ = 64;
    std::optional<foundation::UUID> told_;
    bool checkingSelection_ = false;
};

template <ColumnListable Row> class ColumnTableController : public ColumnTableBase {
public:
    using Section = ColumnTableSection;
    using DataSource = ui::TableViewDiffableDataSource<Section, Row>;
    using Cell = ColumnTableCell<Row>;

    ColumnTableController(std::vector<Column> columns, std::vector<Row> rows, Sorting sorting, ui::CGFloat textInset,
                          ui::CGFloat rowHeight);

    std::function<std::optional<ui::ContextMenuConfiguration>(const ui::IndexPath&, const Row&)> contextMenuConfiguration;
    std::vector<Row> rows;

    void viewDidLoad() override;
    // The data source, made on first use.
    DataSource& dataSource();
    // One section of the columns holding every row, applied as a whole (no diffing, no animation) or diffed.
    void reloadData();
    virtual void apply(bool animatingDifferences);
    // The same snapshot with these rows drawn again in place (their new values reach their cells), unanimated.
    void applyReconfiguring(const std::vector<Row>& reconfigured);
    // A snapshot of `rows` under the columns' section made elsewhere (off the main queue, with any rows to draw
    // again marked), diffed as `apply` does: the main queue does not copy a long list of rows again.
    void applySnapshot(typename DataSource::Snapshot snapshot, bool animatingDifferences);
    // The row at the selected index path: with several selected, the one selected last (see selectedIndexPath).
    std::optional<Row> selectedRow();
    // Every selected row, in table order.
    std::vector<Row> selectedRows();

    std::optional<ui::ContextMenuConfiguration> contextMenuConfigurationForRowAt(ui::TableView&, const ui::IndexPath&,
                                                                                 ui::CGPoint) override;

protected:
    virtual std::shared_ptr<DataSource> makeDataSource(ui::TableView& tableView);
    typename DataSource::Snapshot makeSnapshot() const;
    int itemCount() const override;
    std::optional<foundation::UUID> rowUUID(const ui::IndexPath& indexPath) const override;

private:
    std::shared_ptr<DataSource> dataSource_;
};

}  // namespace tarn

#include "App/History/ColumnTableController-inl.h"
