// The table's data: loading it from the data source, the rows and cells it answers for, and their keys.
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace ui {

std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? separator : "") + texts[i];
    return joined;
}

TableView::TableView(TableViewStyle styleValue) : style(styleValue) { dragInteractionEnabled = true; }

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
}

void TableView::encodeProperties(foundation::Object& p) const {
    ScrollView::encodeProperties(p);
    p.set("style", static_cast<int>(style));
    if (isEditing_) p.set("editing", true);
    p.set("rowHeight", rowHeight.get());
    foundation::Array counts, headers, footers;
    for (const SectionState& section : sections_) {
        counts.emplace_back(section.rows);
        headers.emplace_back(section.headerTitle.value_or(""));
        footers.emplace_back(section.footerTitle.value_or(""));
    }
    p.set("rowCounts", counts);
    p.set("headerTitles", headers);
    p.set("footerTitles", footers);
    // Which shown view heads or ends which section (by identity), so a renderer can name a section's rows by
    // its header and describe them by its footer.
    foundation::Array supplementary;
    for (const auto& [views, kind] : {std::pair{&headers_, "header"}, std::pair{&footers_, "footer"}}) {
        for (const auto& [section, view] : *views)
            supplementary.push_back(foundation::Array{static_cast<std::int64_t>(view->identity()), section, kind});
    }
    if (!supplementary.empty()) p.set("sectionViews", std::move(supplementary));
    if (focused_) p.set("focusedIndexPath", foundation::Array{focused_->section, focused_->row});
    if (allowsFocus) {
        if (const auto entry = focusEntry()) p.set("focusEntry", foundation::Array{entry->section, entry->row});
    }
}

CGSize TableView::contentSize() const { return {rowWidth(), contentHeight_}; }

bool TableView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[static_cast<std::size_t>(ip.section)].rows;
}

void TableView::reloadDataIfNeeded() {
    if (!hasLoaded_) reloadData();
}

void TableView::reloadData() {
    hasLoaded_ = true;
    auto keepAlive = weak_from_this().lock();
    // Displayed cells go back to the pool in row order and come out in the same order, so a row that is asked
    // for again gets the cell it had, with its old contents.
    auto displayed = std::exchange(cells_, {});
    // Without items named by the data source, a reload keeps each row what it was (its key, by position).
    for (auto& [indexPath, cell] : displayed) {
        keepRowKey(*cell);
        enqueueForReuse(cell);
    }
    for (auto& [s, view] : std::exchange(headers_, {})) enqueueSupplementary(view);
    for (auto& [s, view] : std::exchange(footers_, {})) enqueueSupplementary(view);
    readSections();
    // The anchor of a Shift-click and the focus on an item the data source names follow that item (the anchor
    // goes with it; the focus stays in the place of an item that went).
    if (TableViewDataSource* source = dataSource.get()) {
        if (clickAnchor_ && clickAnchorItem_) clickAnchor_ = source->indexPathForItemKey(*this, *clickAnchorItem_);
        if (focused_ && focusedItem_) focused_ = source->indexPathForItemKey(*this, *focusedItem_).value_or(*focused_);
    }
    if (clickAnchor_ && !isValid(*clickAnchor_)) clickAnchor_.reset();
    std::erase_if(selected_, [&](const IndexPath& ip) { return !isValid(ip); });
    if (focused_ && !isValid(*focused_)) focused_.reset();
    computeGeometry();
    const CGPoint offset = contentOffset(), limit = maximumContentOffset();
    if (offset.y > limit.y) setContentOffset({offset.x, limit.y});
    updateDisplay();
}

int TableView::numberOfSections() {
    reloadDataIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    reloadDataIfNeeded();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[static_cast<std::size_t>(section)].rows : 0;
}

TableViewCell* TableView::cellForRowAt(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    if (cell.displayedAt_ && cells_.contains(*cell.displayedAt_) && cells_.at(*cell.displayedAt_).get() == &cell) {
        return cell.displayedAt_;
    }
    return std::nullopt;
}

void TableView::keepRowKey(const TableViewCell& cell) {
    if (cell.rowKey_ && !cell.rowKeyNamed_ && cell.displayedAt_) rowKeys_[*cell.displayedAt_] = *cell.rowKey_;
}

std::optional<std::uint64_t> TableView::namedItemAt(const IndexPath& indexPath) const {
    auto found = cells_.find(indexPath);
    if (found == cells_.end() || !found->second->rowKeyNamed_) return std::nullopt;
    return found->second->rowKey_;
}

void TableView::setClickAnchor(const IndexPath& indexPath) {
    clickAnchor_ = indexPath;
    clickAnchorItem_ = namedItemAt(indexPath);
}

std::optional<IndexPath> TableView::indexPathForRowKey(std::uint64_t key) {
    reloadDataIfNeeded();
    for (const auto& [ip, cell] : cells_) {
        if (cell->rowKey_ == key) return ip;
    }
    for (const auto& [ip, kept] : rowKeys_) {
        if (kept == key) return ip;
    }
    TableViewDataSource* source = dataSource.get();
    auto found = source ? source->indexPathForItemKey(*this, key) : std::nullopt;
    if (found && isValid(*found)) return found;
    return std::nullopt;
}

bool TableView::displayRowForUserAction(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (cells_.contains(indexPath)) return true;
    if (!isValid(indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    auto cell = requestCell(indexPath);
    cells_[indexPath] = cell;
    cell->frame = rectForRow(indexPath);
    cell->layoutSubviews();
    arrangeSubviews();
    return true;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    reloadDataIfNeeded();
    const CGRect visible = visibleRect();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : cells_) {
        if (cell->frame.maxY() > visible.minY() && cell->frame.minY() < visible.maxY()) paths.push_back(indexPath);
    }
    return paths;
}

std::vector<TableViewCell*> TableView::visibleCells() {
    std::vector<TableViewCell*> result;
    for (const IndexPath& ip : indexPathsForVisibleRows()) result.push_back(cells_.at(ip).get());
    return result;
}

std::vector<IndexPath> TableView::indexPathsForDisplayedRows() {
    reloadDataIfNeeded();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : cells_) paths.push_back(indexPath);
    return paths;
}

std::optional<std::string> TableView::headerTitle(int section) {
    TableViewDataSource* source = dataSource.get();
    return source ? source->titleForHeaderInSection(*this, section) : std::nullopt;
}

std::optional<std::string> TableView::footerTitle(int section) {
    TableViewDataSource* source = dataSource.get();
    return source ? source->titleForFooterInSection(*this, section) : std::nullopt;
}

View* TableView::headerView(int section) {
    reloadDataIfNeeded();
    auto found = headers_.find(section);
    return found == headers_.end() ? nullptr : found->second.get();
}

View* TableView::footerView(int section) {
    reloadDataIfNeeded();
    auto found = footers_.find(section);
    return found == footers_.end() ? nullptr : found->second.get();
}

std::vector<std::vector<std::string>> TableView::rowTexts(int section) {
    reloadDataIfNeeded();
    std::vector<std::vector<std::string>> rows;
    TableViewDataSource* source = dataSource.get();
    for (int row = 0; row < numberOfRowsInSection(section); ++row) {
        std::vector<std::string> texts;
        if (TableViewCell* cell = cellForRowAt({section, row})) {
            cell->collectTexts(texts);
        } else if (source) {
            auto asked = source->cellForRowAt(*this, {section, row});
            if (asked) {
                asked->collectTexts(texts);
                enqueueForReuse(asked);
            }
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(style_);
    table->dataSource = this;
    table->delegate = this;
    setView(table);
}

TableView& TableViewController::tableView() { return static_cast<TableView&>(view()); }

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (clearsSelectionOnViewWillAppear) {
        for (const IndexPath& ip : tableView().indexPathsForSelectedRows()) tableView().deselectRow(ip, animated);
    }
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    tableView().setEditing(editing, animated);
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAt(TableView&, const IndexPath&) { return nullptr; }

}  // namespace ui
