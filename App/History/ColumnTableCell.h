#pragma once
// One row of a column table: a horizontally scrolling line of items, one per column, each a single label with
// the row's text and colour for its column. The row scrolls sideways with the others: it reports its position
// while the user drags it (or it decelerates after a drag), and takes the table's position without reporting it.
// A tap anywhere on the row is reported through `tapping`.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/History/ColumnListable.h"
#include "App/Rules/Column.h"
#include "Platform/UI/CollectionView.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// One item of a row: a label inset by `textInset` on both sides.
class ColumnTableCollectionCell : public ui::CollectionViewCell {
public:
    ColumnTableCollectionCell();
    std::string kind() const override { return "ColumnTableCollectionCell"; }
    const std::shared_ptr<ui::Label> label;
    const ui::CGFloat textInset = 10;
};

// The row cell without its row type: layout, scrolling, focus and taps.
class ColumnTableCellBase : public ui::TableViewCell,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegate,
                            public ui::ScrollViewDelegate {
public:
    ColumnTableCellBase(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "ColumnTableCell"; }

    const std::shared_ptr<ui::CollectionView> collectionView;
    std::function<void()> tapping;
    std::function<void(ui::CGFloat)> scrolling;
    std::vector<Column> columns;
    const ui::CGFloat rowHeight = 40;
    const std::string collectionCell = "cell";

    void tap();
    // While a column is being resized: the items take the new widths.
    void setColumns(std::vector<Column> columns);
    void setOffset(ui::CGFloat offset);

    int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(columns.size()); }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAt(ui::CollectionView&, const ui::IndexPath&) override;
    std::optional<ui::CGSize> sizeForItemAt(ui::CollectionView&, const ui::IndexPath&) override;
    bool canFocusItemAt(ui::CollectionView&, const ui::IndexPath&) override { return false; }
    void scrollViewDidScroll(ui::ScrollView&) override;
    void didUpdateFocus(const ui::FocusUpdateContext& context) override;

protected:
    // Shows the columns and the row through `showRow`, then the offset.
    void configureColumns(std::vector<Column> columns, ui::CGFloat offset);
    virtual bool hasRow() const = 0;
    virtual std::optional<std::string> rowText(Column::Kind kind) const = 0;
    virtual std::optional<ui::Color> rowColor(Column::Kind kind) const = 0;

private:
    ui::CellRegistration<ColumnTableCollectionCell, int> registration_{{}};
};

template <ColumnListable Row> class ColumnTableCell : public ColumnTableCellBase {
public:
    using ColumnTableCellBase::ColumnTableCellBase;

    std::optional<Row> row;

    void configure(std::vector<Column> newColumns, const Row& newRow, ui::CGFloat offset) {
        row = newRow;
        configureColumns(std::move(newColumns), offset);
    }

protected:
    bool hasRow() const override { return row.has_value(); }
    std::optional<std::string> rowText(Column::Kind kind) const override {
        return row ? ColumnListing<Row>::text(*row, kind) : std::nullopt;
    }
    std::optional<ui::Color> rowColor(Column::Kind kind) const override {
        return row ? ColumnListing<Row>::color(*row, kind) : std::nullopt;
    }
};

}  // namespace tarn
