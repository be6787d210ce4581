#pragma once
// The header band of a column table: one title per column, a sort indicator on the sorted column and a resize
// handle at the end of every column, on a scroll view that follows the rows sideways. Tapping a title sorts by
// its column (a new column descending, the same column the other way round); dragging a handle resizes its
// column, never below 50 points. It reports sort requests, widths and its position; its table rebuilds it.
//
// Geometry shared with the rows: column i starts `textInset` after the sum of the widths before it (where its
// cells' texts start), and the hairline in the middle of its 20-point handle lies on the boundary with the next.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Rules/Column.h"
#include "Platform/UI/Gesture.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class ColumnTableHeader : public ui::TableViewHeaderFooterView, public ui::ScrollViewDelegate {
public:
    explicit ColumnTableHeader(std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "ColumnTableHeader"; }

    const std::shared_ptr<ui::ScrollView> scrollView;
    std::vector<Column> columns;
    Sorting sorting{Column::Kind::id, Sorting::Order::descending};
    std::vector<std::shared_ptr<ui::StackView>> columnViews;
    ui::CGFloat offset = 0;
    const ui::CGFloat sortOrderWidth = 15;
    const ui::CGFloat textInset = 10;
    const ui::CGFloat rowHeight = 40;
    std::function<void(ui::CGFloat)> scrolling;
    std::function<void(const Sorting&)> updatingSortOrder;
    std::function<void(Column::Kind, ui::CGFloat)> updatingColumnWidth;

    virtual void configure(const std::vector<Column>& columns, const Sorting& sorting, ui::CGFloat offset);
    virtual std::shared_ptr<ui::StackView> makeColumnView(const Column& column, std::size_t index, ui::CGFloat x);
    virtual void tapColumn(Column::Kind kind);
    // The action "panned:" of every handle's long-press recogniser.
    virtual void panned(ui::GestureRecognizer& recognizer);

    void scrollViewDidScroll(ui::ScrollView&) override;

private:
    ui::CGFloat contentWidth() const;
};

}  // namespace tarn
