#include "App/History/ColumnTableController.h"

#include <algorithm>
#include <cmath>

#include "Platform/UI/MainQueue.h"

namespace tarn {

ColumnTableBase::ColumnTableBase(std::vector<Column> columns, Sorting sorting, ui::CGFloat textInset, ui::CGFloat rowHeight)
    : ui::TableViewController(ui::TableViewStyle::plain),
      columns(std::move(columns)),
      sorting(sorting),
      textInset(textInset),
      rowHeight(rowHeight) {}

ColumnTableBase::~ColumnTableBase() { ui::printDeinit("ColumnTableController"); }

void ColumnTableBase::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    ui::TableView& table = tableView();
    table.dragInteractionEnabled = true;
    table.dragDelegate = this;
    table.registerHeaderFooterClass<ColumnTableHeader>(headerView);
    table.sectionHeaderHeight = rowHeight;
    table.sectionHeaderTopPadding = 0;
    table.rowHeight = rowHeight;
    table.allowsFocus = true;
    table.selectionFollowsFocus = true;
    table.remembersLastFocusedIndexPath = true;
    table.allowsSelection = true;
    table.allowsMultipleSelection = true;
}

void ColumnTableBase::connect(ColumnTableCellBase& cell) {
    ui::Weak<ColumnTableBase> weak(this);
    ui::Weak<ColumnTableCellBase> weakCell(&cell);
    cell.scrolling = [weak](ui::CGFloat x) {
        if (auto* self = weak.get()) self->scrollColumns(x);
    };
    cell.tapping = [weak, weakCell] {
        auto* self = weak.get();
        auto* tapped = weakCell.get();
        if (self && tapped) self->rowTapped(*tapped);
    };
}

std::shared_ptr<ui::View> ColumnTableBase::viewForHeaderInSection(ui::TableView& table, int) {
    auto header = table.dequeueReusableHeaderFooterView<ColumnTableHeader>(headerView);
    if (!header) return nullptr;
    header->configure(columns, sorting, offset);
    ui::Weak<ColumnTableBase> weak(this);
    header->scrolling = [weak](ui::CGFloat x) {
        if (auto* self = weak.get()) self->scrollColumns(x);
    };
    header->updatingSortOrder = [weak](const Sorting& newSorting) {
        auto* self = weak.get();
        if (!self) return;
        self->sorting = newSorting;
        if (self->sortingColumn) self->sortingColumn(newSorting);
        if ((self = weak.get())) self->updateHeader();
    };
    header->updatingColumnWidth = [weak](Column::Kind kind, ui::CGFloat width) {
        auto* self = weak.get();
        if (!self) return;
        self->resizeColumn(kind, width);
        if (self->resizingColumn) self->resizingColumn(kind, width);
    };
    return header;
}

void ColumnTableBase::updateHeader() {
    if (auto* header = dynamic_cast<ColumnTableHeader*>(tableView().headerView(0))) header->configure(columns, sorting, offset);
}

void ColumnTableBase::rowTapped(ColumnTableCellBase& cell) {
    ui::TableView& table = tableView();
    for (const ui::IndexPath& selected : table.indexPathsForSelectedRows()) table.deselectRow(selected, false);
    const auto indexPath = table.indexPathForCell(cell);
    if (!indexPath) return;
    table.selectRow(*indexPath, false, ui::TableViewScrollPosition::none);
    rowSelected(*indexPath);
}

namespace {
// The focused row's texts are white on its blue, which shows while it is selected: they follow its selection.
void recolourFocused(ui::TableView& table) {
    const auto focused = table.focusedIndexPath();
    if (auto* cell = focused ? dynamic_cast<ColumnTableCellBase*>(table.cellForRowAt(*focused)) : nullptr)
        cell->collectionView->reloadData();
}
}  // namespace

void ColumnTableBase::didSelectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (table.focusedIndexPath() == indexPath) recolourFocused(table);
    rowSelected(indexPath);
}

void ColumnTableBase::didDeselectRowAt(ui::TableView& table, const ui::IndexPath& indexPath) {
    if (table.focusedIndexPath() == indexPath) recolourFocused(table);
    if (const auto uuid = rowUUID(indexPath)) selectionOrder_.erase(*uuid);
    selectionShrank();
}

void ColumnTableBase::rowSelected(const ui::IndexPath& indexPath) {
    if (const auto uuid = rowUUID(indexPath)) {
        selectionOrder_[*uuid] = ++choices_;
        // Rows deleted or deselected in code leave their identities behind: they go once the list has doubled
        // since it was last cleared of them.
        if (selectionOrder_.size() > pruneAt_) {
            const auto selected = selectedUUIDs();
            std::erase_if(selectionOrder_, [&selected](const auto& chosen) { return !selected.contains(chosen.first); });
            pruneAt_ = 2 * selectionOrder_.size() + 64;
        }
        told_ = uuid;
    }
    if (selectingRow) selectingRow(indexPath.row);
}

void ColumnTableBase::selectionShrank() {
    if (checkingSelection_) return;
    checkingSelection_ = true;
    ui::Weak<ColumnTableBase> weak(this);
    ui::MainQueue::shared().async([weak] {
        auto* self = weak.get();
        if (!self) return;
        self->checkingSelection_ = false;
        const auto meant = self->selectedIndexPath();
        if (!meant) {
            if (!self->told_) return;
            self->told_.reset();
            if (self->deselectingAll) self->deselectingAll();
            return;
        }
        const auto uuid = self->rowUUID(*meant);
        if (uuid == self->told_) return;
        self->told_ = uuid;
        if (self->selectingRow) self->selectingRow(meant->row);
    });
}

// With several rows selected (a click adds to the selection of a table that allows several), the row the user
// chose last is the one they mean; it is found by its identity, since rows move between refreshes.
std::optional<ui::IndexPath> ColumnTableBase::selectedIndexPath() {
    const auto selected = selectedUUIDs();
    if (selected.empty()) return std::nullopt;
    std::optional<ui::IndexPath> latest;
    std::uint64_t latestChoice = 0;
    for (const auto& [uuid, indexPath] : selected) {
        const auto chosen = selectionOrder_.find(uuid);
        if (chosen != selectionOrder_.end() && chosen->second > latestChoice) {
            latestChoice = chosen->second;
            latest = indexPath;
        }
    }
    return latest ? latest : selectedIndexPaths().front();
}

std::unordered_map<foundation::UUID, ui::IndexPath> ColumnTableBase::selectedUUIDs() {
    std::unordered_map<foundation::UUID, ui::IndexPath> selected;
    for (const ui::IndexPath& indexPath : tableView().indexPathsForSelectedRows())
        if (const auto uuid = rowUUID(indexPath)) selected.emplace(*uuid, indexPath);
    return selected;
}

std::vector<ui::IndexPath> ColumnTableBase::selectedIndexPaths() {
    auto selected = tableView().indexPathsForSelectedRows();
    std::sort(selected.begin(), selected.end());
    return selected;
}

std::optional<ui::IndexPath> ColumnTableBase::indexPathForPreferredFocusedView(ui::TableView& table) {
    return table.indexPathForSelectedRow();
}

void ColumnTableBase::scrollColumns(ui::CGFloat x) {
    offset = x;
    for (ColumnTableCellBase* cell : columnCells()) cell->setOffset(x);
    if (auto* header = dynamic_cast<ColumnTableHeader*>(tableView().headerView(0))) {
        header->offset = x;
        header->scrollView->setContentOffset({x, header->scrollView->contentOffset().y});
    }
}

std::vector<ColumnTableCellBase*> ColumnTableBase::columnCells() {
    // Every row that has a cell: those beyond the visible ones come into view by scrolling, or by a sort that
    // moves them, with the position they had.
    ui::TableView& table = tableView();
    std::vector<ColumnTableCellBase*> cells;
    for (const ui::IndexPath& indexPath : table.indexPathsForDisplayedRows()) {
        if (auto* cell = dynamic_cast<ColumnTableCellBase*>(table.cellForRowAt(indexPath))) cells.push_back(cell);
    }
    return cells;
}

void ColumnTableBase::resizeColumn(Column::Kind kind, double width) {
    auto found = std::find_if(columns.begin(), columns.end(), [kind](const Column& c) { return c.kind == kind; });
    if (found == columns.end()) return;
    found->width = width;
    for (ColumnTableCellBase* cell : columnCells()) cell->setColumns(columns);
}

void ColumnTableBase::selectFirstRowIfNeeded() {
    ui::TableView& table = tableView();
    if (table.indexPathForSelectedRow() || itemCount() < 1) return;
    table.selectRow(ui::IndexPath{0, 0}, false, ui::TableViewScrollPosition::none);
    rowSelected(ui::IndexPath{0, 0});
}

void ColumnTableBase::goToTop() { goToRow(0, ui::TableViewScrollPosition::top); }

void ColumnTableBase::goToBottom() { goToRow(itemCount() - 1, ui::TableViewScrollPosition::bottom); }

void ColumnTableBase::goToRow(int row, ui::TableViewScrollPosition position) {
    if (itemCount() < 1) return;
    ui::TableView& table = tableView();
    for (const ui::IndexPath& selected : table.indexPathsForSelectedRows()) table.deselectRow(selected, false);
    table.scrollToRow({0, row}, position, false);
    // The keyboard in the table goes with it to the row shown; the selection comes as for the mouse, below.
    if (table.focusedIndexPath()) {
        const bool follows = table.selectionFollowsFocus;
        table.selectionFollowsFocus = false;
        table.userFocusRow({0, row});
        table.selectionFollowsFocus = follows;
    }
    rowSelected(ui::IndexPath{0, row});
    ui::Weak<ColumnTableBase> weak(this);
    ui::MainQueue::shared().asyncAfter(0.01, [weak, row] {
        auto* self = weak.get();
        if (!self || row >= self->tableView().numberOfRowsInSection(0)) return;
        self->tableView().selectRow(ui::IndexPath{0, row}, false, ui::TableViewScrollPosition::none);
        recolourFocused(self->tableView());
    });
}

std::vector<ui::DragItem> ColumnTableBase::itemsForBeginningDragSession(ui::TableView& table, const ui::DragSession& session,
                                                                       const ui::IndexPath& indexPath) {
    // A touch in the header band at the top of the visible rows drags nothing.
    const ui::CGFloat y = session.locationIn(table).y - table.contentOffset().y;
    if (y <= rowHeight) return {};
    const auto uuid = rowUUID(indexPath);
    if (!uuid) return {};
    const auto& bytes = uuid->bytes();
    return {ui::DragItem{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "public.data", true}};
}

}  // namespace tarn
