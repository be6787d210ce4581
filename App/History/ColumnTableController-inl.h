#pragma once
// The row-typed half of ColumnTableController: rows, snapshots, the data source and context menus.

#include "App/History/ColumnTableController.h"

namespace tarn {

template <ColumnListable Row>
ColumnTableController<Row>::ColumnTableController(std::vector<Column> columns, std::vector<Row> rows, Sorting sorting,
                                                  ui::CGFloat textInset, ui::CGFloat rowHeight)
    : ColumnTableBase(std::move(columns), sorting, textInset, rowHeight), rows(std::move(rows)) {}

template <ColumnListable Row> void ColumnTableController<Row>::viewDidLoad() {
    ColumnTableBase::viewDidLoad();
    tableView().template registerClass<Cell>(tableCell);
    dataSource();
    ui::Weak<ColumnTableController> weak(this);
    // The rows handed before the view loaded are drawn once it has; a snapshot applied since (one made elsewhere,
    // whose rows this controller holds no copy of) is already what the table shows.
    ui::mainActorTask([weak] {
        if (auto* self = weak.get(); self && self->dataSource().numberOfSectionsIn(self->tableView()) == 0) self->apply(false);
    });
}

template <ColumnListable Row> auto ColumnTableController<Row>::dataSource() -> DataSource& {
    if (!dataSource_) dataSource_ = makeDataSource(tableView());
    return *dataSource_;
}

template <ColumnListable Row>
auto ColumnTableController<Row>::makeDataSource(ui::TableView& table) -> std::shared_ptr<DataSource> {
    ui::Weak<ColumnTableController> weak(this);
    // The data source belongs to this table, so the table outlives every call of its cell provider.
    auto source = std::make_shared<DataSource>(table, [weak](ui::TableView& view, const ui::IndexPath& indexPath, const Row& row) {
        ColumnTableController& self = *weak.get();
        auto cell = view.dequeueReusableCell<Cell>(self.tableCell, indexPath);
        cell->configure(self.columns, row, self.offset);
        self.connect(*cell);
        return cell;
    });
    source->defaultRowAnimation = ui::TableViewRowAnimation::fade;
    return source;
}

template <ColumnListable Row> auto ColumnTableController<Row>::makeSnapshot() const -> typename DataSource::Snapshot {
    typename DataSource::Snapshot snapshot;
    snapshot.appendSections({Section{columns}});
    snapshot.appendItems(rows);
    return snapshot;
}

template <ColumnListable Row> void ColumnTableController<Row>::reloadData() {
    dataSource().applySnapshotUsingReloadData(makeSnapshot());
}

template <ColumnListable Row> void ColumnTableController<Row>::apply(bool animatingDifferences) {
    dataSource().apply(makeSnapshot(), animatingDifferences);
}

template <ColumnListable Row> void ColumnTableController<Row>::applyReconfiguring(const std::vector<Row>& reconfigured) {
    auto snapshot = makeSnapshot();
    snapshot.reconfigureItems(reconfigured);
    dataSource().apply(std::move(snapshot), false);
}

template <ColumnListable Row>
void ColumnTableController<Row>::applySnapshot(typename DataSource::Snapshot snapshot, bool animatingDifferences) {
    dataSource().apply(std::move(snapshot), animatingDifferences);
}

template <ColumnListable Row> std::optional<Row> ColumnTableController<Row>::selectedRow() {
    const auto selected = selectedIndexPath();
    if (!selected || !dataSource_) return std::nullopt;
    return dataSource_->itemIdentifierFor(*selected);
}

template <ColumnListable Row> std::vector<Row> ColumnTableController<Row>::selectedRows() {
    std::vector<Row> selected;
    if (!dataSource_) return selected;
    for (const ui::IndexPath& indexPath : selectedIndexPaths())
        if (auto row = dataSource_->itemIdentifierFor(indexPath)) selected.push_back(std::move(*row));
    return selected;
}

template <ColumnListable Row>
std::optional<ui::ContextMenuConfiguration> ColumnTableController<Row>::contextMenuConfigurationForRowAt(
    ui::TableView&, const ui::IndexPath& indexPath, ui::CGPoint) {
    if (!contextMenuConfiguration || !dataSource_) return std::nullopt;
    const auto row = dataSource_->itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    return contextMenuConfiguration(indexPath, *row);
}

template <ColumnListable Row> int ColumnTableController<Row>::itemCount() const {
    return dataSource_ ? dataSource_->numberOfItems() : 0;
}

template <ColumnListable Row>
std::optional<foundation::UUID> ColumnTableController<Row>::rowUUID(const ui::IndexPath& indexPath) const {
    if (!dataSource_) return std::nullopt;
    const auto row = dataSource_->itemIdentifierFor(indexPath);
    if (!row) return std::nullopt;
    return ColumnListing<Row>::uuid(*row);
}

}  // namespace tarn
