// The keyboard's focus on rows: moving it, where it enters, and the one table that holds it.
#include "Platform/UI/TableView.h"

#include <algorithm>

namespace ui {

std::optional<IndexPath> TableView::focusKeptRow() const {
    const auto row = focused_ ? focused_ : lastFocused_;
    if (!row || !isValid(*row)) return std::nullopt;
    return row;
}

void TableView::moveFocus(std::optional<IndexPath> next) {
    const auto keptBefore = focusKeptRow();
    FocusUpdateContext context;
    context.previouslyFocusedIndexPath = focused_;
    context.nextFocusedIndexPath = next;
    TableViewCell* previousCell = focused_ ? cellForRowAt(*focused_) : nullptr;
    TableViewCell* nextCell = next ? cellForRowAt(*next) : nullptr;
    context.previouslyFocusedView = previousCell;
    context.nextFocusedView = nextCell;
    if (focused_) lastFocused_ = focused_;
    focused_ = next;
    focusedItem_ = next ? namedItemAt(*next) : std::nullopt;
    setFocusedTable(next ? this : nullptr);
    if (previousCell && previousCell != nextCell) previousCell->updateFocus(false, context);
    if (nextCell) nextCell->updateFocus(true, context);
    if (TableViewDelegate* d = delegate.get()) d->didUpdateFocus(*this, context);
    // A row kept displayed only for the focus, out of view, gives its cell back.
    if (keptBefore && keptBefore != focusKeptRow()) {
        const auto visible = indexPathsForVisibleRows();
        if (std::find(visible.begin(), visible.end(), *keptBefore) == visible.end()) updateDisplay();
    }
}

bool TableView::userFocusRow(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (!allowsFocus || !isValid(indexPath)) return false;
    TableViewDelegate* d = delegate.get();
    if (d && !d->canFocusRowAt(*this, indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    // The focused row comes into view whole, and has a cell.
    const auto scrolled = lastScrolledRow_;
    scrollToRow(indexPath, TableViewScrollPosition::none, false);
    lastScrolledRow_ = scrolled;
    moveFocus(indexPath);
    if (!selectionFollowsFocus) return true;
    // The row the keyboard selected by moving there is where Shift extends the selection from.
    clickAnchor_ = indexPath;
    // The focused row becomes the selection, alone, as a plain click makes it.
    d = delegate.get();
    for (const IndexPath& other : std::set(selected_)) {
        if (other == indexPath) continue;
        deselectRow(other, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
    }
    if (!selected_.contains(indexPath)) selectAsTap(indexPath);
    return true;
}

bool TableView::userMoveFocus(int rows) {
    reloadDataIfNeeded();
    std::optional<IndexPath> start = focused_;
    if (!start) {
        if (TableViewDelegate* d = delegate.get()) start = d->indexPathForPreferredFocusedView(*this);
        if (!start && remembersLastFocusedIndexPath) start = lastFocused_;
        if (start && isValid(*start)) return userFocusRow(*start);
        return isValid({0, 0}) && userFocusRow({0, 0});
    }
    IndexPath next = *start;
    next.row += rows;
    while (next.row < 0 && next.section > 0) {
        --next.section;
        next.row += sections_[static_cast<std::size_t>(next.section)].rows;
    }
    while (next.section < static_cast<int>(sections_.size()) && next.row >= sections_[static_cast<std::size_t>(next.section)].rows) {
        next.row -= sections_[static_cast<std::size_t>(next.section)].rows;
        ++next.section;
    }
    return isValid(next) && userFocusRow(next);
}

bool TableView::userMoveFocus(FocusMove move) {
    reloadDataIfNeeded();
    if (!focused_ || !isValid(*focused_)) return userMoveFocus(0);
    auto flat = [this](const IndexPath& ip) {
        int index = ip.row;
        for (int s = 0; s < ip.section; ++s) index += sections_[static_cast<std::size_t>(s)].rows;
        return index;
    };
    int total = 0;
    for (const SectionState& section : sections_) total += section.rows;
    if (total == 0) return false;
    // A page is the rows that fit the viewport, less one kept in view.
    const CGFloat base = baseRowHeight();
    const int page = std::max(1, static_cast<int>(viewportSize().height / (base > 0 ? base : 44)) - 1);
    const int current = flat(*focused_);
    int target = current;
    switch (move) {
        case FocusMove::previous: target = current - 1; break;
        case FocusMove::next: target = current + 1; break;
        case FocusMove::pageUp: target = std::max(0, current - page); break;
        case FocusMove::pageDown: target = std::min(total - 1, current + page); break;
        case FocusMove::first: target = 0; break;
        case FocusMove::last: target = total - 1; break;
    }
    if (target < 0 || target >= total) return false;
    // Rows the delegate will not focus are passed over in the direction of the move.
    const int step = target < current || move == FocusMove::last ? -1 : 1;
    TableViewDelegate* d = delegate.get();
    for (int index = target; index >= 0 && index < total; index += step) {
        IndexPath next{0, index};
        while (next.section < static_cast<int>(sections_.size()) && next.row >= sections_[static_cast<std::size_t>(next.section)].rows) {
            next.row -= sections_[static_cast<std::size_t>(next.section)].rows;
            ++next.section;
        }
        if (next == *focused_) return true;
        if (!d || d->canFocusRowAt(*this, next)) return userFocusRow(next);
    }
    return false;
}

void TableView::userLeaveFocus() {
    if (focused_) moveFocus(std::nullopt);
}

std::optional<IndexPath> TableView::focusEntry() const {
    if (focused_ && isValid(*focused_)) return focused_;
    // Where the selection follows the focus, a remembered row that code took out of the selection (a row shown
    // and selected by a command) gives way to the selection.
    const bool selectionMoved = selectionFollowsFocus && !selected_.empty() && lastFocused_ && !selected_.contains(*lastFocused_);
    if (remembersLastFocusedIndexPath && lastFocused_ && isValid(*lastFocused_) && !selectionMoved) return lastFocused_;
    if (!selected_.empty() && isValid(*selected_.begin())) return *selected_.begin();
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s)
        if (sections_[static_cast<std::size_t>(s)].rows > 0) return IndexPath{s, 0};
    return std::nullopt;
}

namespace {
Weak<TableView> focusedTableView;
}

void TableView::setFocusedTable(TableView* table) {
    if (table || focusedTableView.get() == this) focusedTableView = table;
}

TableView* TableView::focusedTable() { return focusedTableView.get(); }

}  // namespace ui
