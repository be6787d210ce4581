// Which rows have cells: the display around the viewport, its measured rows, and the reuse pools.
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

#include "Platform/UI/TableViewInternal.h"

namespace ui {

using detail::describe;

// Display

// Rows that size themselves wrap their texts at the table's width: at another width they are measured again,
// the displayed ones with their own cells, the others when they are next displayed.
void TableView::remeasureIfWidthChanged() {
    const CGFloat width = cellWidth();
    if (width <= 0 || width == measuredWidth_) return;
    measuredWidth_ = width;
    for (SectionState& section : sections_) section.heightDeltas.clear();
    for (auto& [ip, cell] : cells_) {
        if (!isValid(ip)) continue;
        measured_[ip] = cell;
        measureRow(ip);
        measured_.erase(ip);
    }
    computeGeometry();
}

bool TableView::measureRow(const IndexPath& ip) {
    TableViewDelegate* d = delegate.get();
    std::optional<CGFloat> height = d ? d->heightForRowAt(*this, ip) : std::nullopt;
    if (!height && rowHeight < 0) height = automaticDimension;
    if (height && *height == automaticDimension) {
        // The row's cell, made now and kept for its display, says how tall the row is.
        if (rowWidth() <= 0) {
            // Nothing to wrap at yet: the estimate stands until the table has a width.
            height = std::nullopt;
        } else {
            auto& cell = measured_[ip];
            if (!cell) cell = requestCell(ip);
            height = cell->fittingHeight(cellWidth());
        }
    }
    auto& deltas = sections_[static_cast<std::size_t>(ip.section)].heightDeltas;
    const CGFloat delta = height ? std::max(0.0, *height) - baseRowHeight() : 0;
    auto found = deltas.find(ip.row);
    const CGFloat before = found == deltas.end() ? 0 : found->second;
    if (delta == before) return false;
    if (delta == 0) deltas.erase(found);
    else deltas[ip.row] = delta;
    return true;
}

void TableView::updateDisplay() {
    if (!hasLoaded_ || isUpdatingDisplay_) return;
    isUpdatingDisplay_ = true;
    auto keepAlive = weak_from_this().lock();
    const CGSize viewport = viewportSize();
    const CGFloat margin = viewport.height / 2;
    const CGFloat top = contentOffset().y - margin, bottom = contentOffset().y + viewport.height + margin;

    std::vector<IndexPath> needed;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        if (sections_[static_cast<std::size_t>(s)].bottom <= top) continue;
        if (sections_[static_cast<std::size_t>(s)].top >= bottom) break;
        const int rows = sections_[static_cast<std::size_t>(s)].rows;
        for (int r = rowAtOffset(sections_[static_cast<std::size_t>(s)], std::max(0.0, top - sections_[static_cast<std::size_t>(s)].rowsTop));
             r < rows; ++r) {
            if (!cells_.contains({s, r}) && measureRow({s, r})) computeGeometry();
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            const CGFloat y = section.rowsTop + rowOffset(section, r);
            if (y >= bottom) break;
            if (y + rowHeightOf(section, r) > top) needed.push_back({s, r});
        }
    }
    // The row that has the keyboard's focus (or, while the focus is elsewhere, the row it comes back to) keeps
    // its cell wherever rows arriving or leaving took it: the focus stays on that row's item, and its cell is not
    // handed to another row meanwhile.
    if (const auto kept = focusKeptRow(); kept && !std::binary_search(needed.begin(), needed.end(), *kept)) {
        needed.insert(std::lower_bound(needed.begin(), needed.end(), *kept), *kept);
    }
    // Cells that left go back to the pool first, in row order, so that the rows arriving reuse them.
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (std::binary_search(needed.begin(), needed.end(), it->first)) {
            ++it;
            continue;
        }
        leaving.push_back(it->second);
        it = cells_.erase(it);
    }
    for (const auto& cell : leaving) {
        if (TableViewDelegate* d = delegate.get(); d && cell->displayedAt_) d->didEndDisplayingCell(*this, *cell, *cell->displayedAt_);
        keepRowKey(*cell);
        enqueueForReuse(cell);
    }
    std::vector<TableViewCell*> arrived;
    for (const IndexPath& ip : needed) {
        if (cells_.contains(ip)) continue;
        auto kept = measured_.extract(ip);
        auto cell = kept ? std::move(kept.mapped()) : requestCell(ip);
        cells_[ip] = cell;
        arrived.push_back(cell.get());
    }
    // Measured rows that ended up outside the display give their cells back.
    for (auto& [ip, cell] : std::exchange(measured_, {})) enqueueForReuse(cell);
    for (auto& [ip, cell] : cells_) {
        const CGRect rect = rectForRow(ip);
        cell->frame = CGRect::make(rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    }
    for (TableViewCell* cell : arrived) cell->layoutSubviews();
    // Keys of rows far from the display are forgotten: actions on them come from frames long gone.
    if (rowKeys_.size() > 1024 && !needed.empty()) {
        const IndexPath middle = needed[needed.size() / 2];
        auto distance = [&](const IndexPath& ip) {
            return ip.section == middle.section ? std::abs(ip.row - middle.row) : std::numeric_limits<int>::max();
        };
        std::vector<std::pair<int, IndexPath>> far;
        for (const auto& [ip, key] : rowKeys_) far.push_back({distance(ip), ip});
        std::nth_element(far.begin(), far.begin() + 512, far.end(), std::greater<>());
        for (auto it = far.begin(); it != far.begin() + 512; ++it) rowKeys_.erase(it->second);
    }
    displaySupplementaryViews(top, bottom);
    arrangeSubviews();
    isUpdatingDisplay_ = false;
}

void TableView::displaySupplementaryViews(CGFloat top, CGFloat bottom) {
    TableViewDelegate* d = delegate.get();
    const CGFloat visibleTop = contentOffset().y + adjustedContentInset().top;
    auto update = [&](std::map<int, std::shared_ptr<View>>& shown, bool header) {
        std::set<int> needed;
        for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            const CGFloat height = header ? section.headerHeight : section.footerHeight;
            if (height <= 0) continue;
            if (section.bottom > top && section.top < bottom) needed.insert(s);
        }
        for (auto it = shown.begin(); it != shown.end();) {
            if (needed.contains(it->first)) {
                ++it;
                continue;
            }
            enqueueSupplementary(it->second);
            it = shown.erase(it);
        }
        for (int s : needed) {
            if (shown.contains(s)) continue;
            std::shared_ptr<View> view;
            if (d) view = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
            const auto& title = header ? sections_[static_cast<std::size_t>(s)].headerTitle
                                       : sections_[static_cast<std::size_t>(s)].footerTitle;
            if (!view && title) {
                auto titled = std::make_shared<TableViewHeaderFooterView>(std::nullopt);
                titled->textLabel()->setText(title);
                view = titled;
            }
            if (view) shown[s] = view;
        }
        for (auto& [s, view] : shown) {
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            CGFloat y = header ? section.rowsTop - section.headerHeight : section.bottom - section.footerHeight;
            // Headers of plain tables stay at the top while their section scrolls under them.
            if (header && style == TableViewStyle::plain) {
                y = std::max(y, std::min(visibleTop, section.bottom - section.footerHeight - section.headerHeight));
            }
            // Laid out again only where it needs it: a plain table's header moves with every scroll and with
            // every row put in above it.
            view->moveTo(CGRect::make(rowInset(), y, cellWidth(), header ? section.headerHeight : section.footerHeight));
            view->layoutIfNeeded();
        }
    };
    update(headers_, true);
    update(footers_, false);
}

void TableView::arrangeSubviews() {
    std::vector<View*> order;
    if (backgroundView_) order.push_back(backgroundView_.get());
    if (tableHeaderView) order.push_back(tableHeaderView.get());
    for (auto& [ip, cell] : cells_) order.push_back(cell.get());
    for (auto& [s, view] : footers_) order.push_back(view.get());
    for (auto& [s, view] : headers_) order.push_back(view.get());
    if (tableFooterView) order.push_back(tableFooterView.get());
    std::size_t position = 0;
    for (View* view : order) {
        if (position >= subviews().size() || subviews()[position].get() != view) {
            insertSubview(view->sharedSelf<View>(), position);
        }
        ++position;
    }
    if (tableHeaderView) tableHeaderView->frame = CGRect::make(0, 0, rowWidth(), tableHeaderView->frame.size.height);
    if (tableFooterView) {
        tableFooterView->frame = CGRect::make(0, contentHeight_ - tableFooterView->frame.size.height, rowWidth(),
                                              tableFooterView->frame.size.height);
    }
}

void TableView::contentOffsetDidChange() {
    updateDisplay();
    // A renderer's new size reaches the background at once.
    if (backgroundView_ && backgroundView_->frame.size != backgroundFrame().size) {
        backgroundView_->frame = backgroundFrame();
        backgroundView_->layoutSubviews();
    }
}

// The background fills the table as it is drawn.
CGRect TableView::backgroundFrame() const {
    auto rendered = renderedSize();
    return rendered && rendered->width > 0 && rendered->height > 0 ? CGRect{{0, 0}, *rendered} : bounds();
}

void TableView::layoutSubviews() {
    reloadDataIfNeeded();
    if (backgroundView_) backgroundView_->frame = backgroundFrame();
    remeasureIfWidthChanged();
    computeGeometry();
    updateDisplay();
    for (const auto& subview : std::vector(subviews())) subview->layoutIfNeeded();
}

// Reuse

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath) {
    if (reconfiguring_ && reconfiguring_->first == indexPath) return reconfiguring_->second;
    auto& pool = reusePool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.front();
        pool.erase(pool.begin());
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
        throw InternalInconsistency("unable to dequeue a cell with identifier " + identifier +
                                    " - must register a nib or a class for the identifier");
    }
    return factory->second(identifier);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
    auto& pool = headerPool_[identifier];
    if (!pool.empty()) {
        auto view = pool.front();
        pool.erase(pool.begin());
        return view;
    }
    auto factory = headerFactories_.find(identifier);
    return factory == headerFactories_.end() ? nullptr : factory->second(identifier);
}

void TableView::enqueueForReuse(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->displayedAt_.reset();
    cell->deleteConfirmation_.reset();
    cell->setSelected(false, false);
    if (cell->isFocused()) cell->updateFocus(false, {});
    cell->prepareForReuse();
    if (cell->reuseIdentifier()) reusePool_[*cell->reuseIdentifier()].push_back(cell);
}

void TableView::enqueueSupplementary(const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    if (!reusable || !reusable->reuseIdentifier()) return;
    reusable->prepareForReuse();
    headerPool_[*reusable->reuseIdentifier()].push_back(reusable);
}

std::shared_ptr<TableViewCell> TableView::requestCell(const IndexPath& indexPath) {
    TableViewDataSource* source = dataSource.get();
    auto cell = source ? source->cellForRowAt(*this, indexPath) : nullptr;
    if (!cell) {
        throw InternalInconsistency("UITableView dataSource returned a nil cell for row at index path " +
                                    describe(indexPath));
    }
    cell->frame = CGRect{cell->frame.origin, CGSize{cellWidth(), rowHeightOf(sections_[static_cast<std::size_t>(indexPath.section)], indexPath.row)}};
    cell->displayedAt_ = indexPath;
    const auto named = source->itemKeyForRowAt(*this, indexPath);
    cell->rowKeyNamed_ = named.has_value();
    if (named) cell->rowKey_ = *named;
    else if (auto kept = rowKeys_.extract(indexPath)) cell->rowKey_ = kept.mapped();
    else cell->rowKey_ = ++nextRowKey_;
    cell->setEditing(isEditing_, false);
    cell->editingControl_.reset();
    cell->showsSelectionControl_ = false;
    if (isEditing_ && source->canEditRowAt(*this, indexPath)) {
        TableViewDelegate* d = delegate.get();
        const auto control = d ? d->editingStyleForRowAt(*this, indexPath) : TableViewCellEditingStyle::remove;
        // Selecting several rows takes the place of the row's own editing control.
        if (allowsMultipleSelectionDuringEditing) cell->showsSelectionControl_ = true;
        else if (control != TableViewCellEditingStyle::none) cell->editingControl_ = control;
    }
    cell->showsReorderControl_ = isEditing_ && source->canMoveRowAt(*this, indexPath);
    cell->setSelected(selected_.contains(indexPath), false);
    if (focused_ == indexPath) cell->updateFocus(true, {});
    if (TableViewDelegate* d = delegate.get()) d->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

}  // namespace ui
