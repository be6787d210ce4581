#include "Platform/UI/TableView.h"

#include <algorithm>

namespace ui {

namespace {
std::string describe(const IndexPath& indexPath) {
    return "{" + std::to_string(indexPath.section) + ", " + std::to_string(indexPath.row) + "}";
}
}  // namespace

std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? separator : "") + texts[i];
    return joined;
}

TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
    contentView_->layoutMargins = {11, 16, 11, 16};
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (style != TableViewCellStyle::standard) {
        detailTextLabel_ = std::make_shared<Label>();
        if (style == TableViewCellStyle::value1) {
            detailTextLabel_->textColor = Color::secondaryLabel();
            detailTextLabel_->textAlignment = TextAlignment::right;
        }
        if (style == TableViewCellStyle::subtitle) detailTextLabel_->font = Font::preferredFont(TextStyle::subheadline);
        contentView_->addSubview(detailTextLabel_);
    }
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::setSelected(bool selected, bool) { isSelected_ = selected; }

void TableViewCell::layoutSubviews() {
    const CGFloat accessoryWidth = accessoryView_ || accessoryType != TableViewCellAccessoryType::none ? 44 : 0;
    contentView_->frame = CGRect::make(0, 0, std::max(0.0, frame.size.width - accessoryWidth), frame.size.height);
    if (accessoryView_) {
        accessoryView_->frame = CGRect::make(frame.size.width - accessoryWidth, 0, accessoryWidth, frame.size.height);
    }
    for (const auto& subview : subviews()) {
        layOutFromConstraints(*subview);
        subview->layoutSubviews();
    }
}

void TableViewCell::collectTexts(std::vector<std::string>& texts) const {
    if (contentConfiguration) {
        if (contentConfiguration->text) texts.push_back(*contentConfiguration->text);
        if (contentConfiguration->secondaryText) texts.push_back(*contentConfiguration->secondaryText);
    }
    View::collectTexts(texts);
}

void TableViewCell::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (reuseIdentifier_) p.set("reuseIdentifier", *reuseIdentifier_);
    if (accessoryType != TableViewCellAccessoryType::none) p.set("accessoryType", static_cast<int>(accessoryType));
    if (isSelected_) p.set("selected", true);
    if (selectionStyle == TableViewCellSelectionStyle::none) p.set("selectionStyle", "none");
    if (contentConfiguration) {
        if (contentConfiguration->text) p.set("text", *contentConfiguration->text);
        if (contentConfiguration->secondaryText) p.set("secondaryText", *contentConfiguration->secondaryText);
        if (contentConfiguration->image) p.set("image", contentConfiguration->image->description());
    }
}

TableView::TableView(TableViewStyle styleValue) : style(styleValue) {}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
}

void TableView::encodeProperties(foundation::Object& p) const {
    ScrollView::encodeProperties(p);
    p.set("style", static_cast<int>(style));
    if (isEditing_) p.set("editing", true);
    foundation::Array sections;
    for (std::size_t s = 0; s < rowCounts_.size(); ++s) sections.emplace_back(rowCounts_[s]);
    p.set("rowCounts", sections);
    foundation::Array headers, footers;
    for (const auto& title : headerTitles_) headers.emplace_back(title.value_or(""));
    for (const auto& title : footerTitles_) footers.emplace_back(title.value_or(""));
    p.set("headerTitles", headers);
    p.set("footerTitles", footers);
}

void TableView::readSectionTitles() {
    headerTitles_.clear();
    footerTitles_.clear();
    for (int section = 0; section < static_cast<int>(rowCounts_.size()); ++section) {
        headerTitles_.push_back(headerTitle(section));
        footerTitles_.push_back(footerTitle(section));
    }
}

void TableView::layoutSubviews() {
    reloadDataIfNeeded();
    if (backgroundView_) backgroundView_->frame = bounds();
    CGFloat y = 0;
    for (auto& [indexPath, cell] : cells_) {
        const CGFloat height = cell->frame.size.height > 0 ? cell->frame.size.height : rowHeight;
        cell->frame = CGRect::make(0, y, frame.size.width, height);
        y += height;
    }
    for (const auto& subview : subviews()) {
        if (subview != backgroundView_ && !dynamic_cast<TableViewCell*>(subview.get())) layOutFromConstraints(*subview);
        subview->layoutSubviews();
    }
}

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

void TableView::enqueueForReuse(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false, false);
    cell->prepareForReuse();
    if (cell->reuseIdentifier()) reusePool_[*cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::requestCell(const IndexPath& indexPath) {
    TableViewDataSource* source = dataSource.get();
    auto cell = source ? source->cellForRowAt(*this, indexPath) : nullptr;
    if (!cell) {
        throw InternalInconsistency("UITableView dataSource returned a nil cell for row at index path " +
                                    describe(indexPath));
    }
    std::optional<CGFloat> height;
    if (TableViewDelegate* d = delegate.get()) height = d->heightForRowAt(*this, indexPath);
    cell->frame.size = CGSize{frame.size.width, height.value_or(rowHeight)};
    cell->setEditing(isEditing_, false);
    cell->setSelected(selected_.contains(indexPath), false);
    if (TableViewDelegate* d = delegate.get()) d->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void TableView::displayCells() {
    readSectionTitles();
    std::size_t position = backgroundView_ ? 1 : 0;
    for (auto& [indexPath, cell] : cells_) {
        if (cell->superview() != this || subviews().size() <= position || subviews()[position] != cell) {
            insertSubview(cell, position);
        }
        ++position;
    }
    layoutSubviews();
}

void TableView::reloadDataIfNeeded() {
    if (!hasLoaded_) reloadData();
}

void TableView::reloadData() {
    hasLoaded_ = true;
    // Displayed cells go back to the pool in row order and come out in the same order, so a row that is asked
    // for again gets the cell it had, with its old contents.
    for (auto& [indexPath, cell] : cells_) enqueueForReuse(cell);
    cells_.clear();
    rowCounts_.clear();
    TableViewDataSource* source = dataSource.get();
    const int sections = source ? source->numberOfSectionsIn(*this) : 0;
    for (int section = 0; section < sections; ++section) rowCounts_.push_back(source->numberOfRowsInSection(*this, section));
    std::erase_if(selected_, [&](const IndexPath& ip) {
        return ip.section >= sections || ip.row >= rowCounts_[static_cast<std::size_t>(ip.section)];
    });
    for (int section = 0; section < sections; ++section) {
        for (int row = 0; row < rowCounts_[static_cast<std::size_t>(section)]; ++row) {
            cells_[{section, row}] = requestCell({section, row});
        }
    }
    displayCells();
}

int TableView::numberOfSections() {
    reloadDataIfNeeded();
    return static_cast<int>(rowCounts_.size());
}

int TableView::numberOfRowsInSection(int section) {
    reloadDataIfNeeded();
    return section >= 0 && section < static_cast<int>(rowCounts_.size()) ? rowCounts_[static_cast<std::size_t>(section)] : 0;
}

TableViewCell* TableView::cellForRowAt(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (const auto& [indexPath, displayed] : cells_) {
        if (displayed.get() == &cell) return indexPath;
    }
    return std::nullopt;
}

std::vector<TableViewCell*> TableView::visibleCells() {
    reloadDataIfNeeded();
    std::vector<TableViewCell*> cells;
    for (const auto& [indexPath, cell] : cells_) cells.push_back(cell.get());
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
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

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    reloadDataIfNeeded();
    const bool outermost = !batch_;
    if (outermost) batch_.emplace();
    if (updates) updates();
    if (outermost) {
        PendingUpdate update = std::move(*batch_);
        batch_.reset();
        applyUpdate(update);
    }
    if (completion) completion(true);
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->inserted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deleted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->reloaded.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reconfigureRows(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_->reconfigured.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->insertedSections.insert(sections.begin(), sections.end()); });
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deletedSections.insert(sections.begin(), sections.end()); });
}

void TableView::applyUpdate(const PendingUpdate& update) {
    TableViewDataSource* source = dataSource.get();
    const std::vector<int> oldCounts = rowCounts_;
    const int oldSections = static_cast<int>(oldCounts.size());
    const int newSections = source ? source->numberOfSectionsIn(*this) : 0;
    std::vector<int> newCounts;
    for (int s = 0; s < newSections; ++s) newCounts.push_back(source->numberOfRowsInSection(*this, s));

    const int expectedSections = oldSections + static_cast<int>(update.insertedSections.size()) -
                                 static_cast<int>(update.deletedSections.size());
    if (newSections != expectedSections) {
        throw InternalInconsistency("Invalid update: invalid number of sections. The number of sections contained in "
                                    "the table view after the update (" + std::to_string(newSections) +
                                    ") must be equal to the number of sections contained in the table view before "
                                    "the update (" + std::to_string(oldSections) + "), plus or minus the number of "
                                    "sections inserted or deleted.");
    }
    for (const IndexPath& ip : update.deleted) {
        if (ip.section >= oldSections || ip.row >= oldCounts[static_cast<std::size_t>(ip.section)]) {
            throw InternalInconsistency("Invalid update: attempt to delete row " + describe(ip) + " which does not exist");
        }
    }
    for (const IndexPath& ip : update.reloaded) {
        if (ip.section >= oldSections || ip.row >= oldCounts[static_cast<std::size_t>(ip.section)]) {
            throw InternalInconsistency("Invalid update: attempt to reload row " + describe(ip) + " which does not exist");
        }
    }
    for (const IndexPath& ip : update.inserted) {
        if (ip.section >= newSections || ip.row >= newCounts[static_cast<std::size_t>(ip.section)]) {
            throw InternalInconsistency("Invalid update: attempt to insert row " + describe(ip) + " beyond the end");
        }
    }

    // Old section of each new section (none for inserted sections).
    std::vector<std::optional<int>> oldSectionOf;
    for (int s = 0, old = 0; s < newSections; ++s) {
        if (update.insertedSections.contains(s)) {
            oldSectionOf.push_back(std::nullopt);
            continue;
        }
        while (update.deletedSections.contains(old)) ++old;
        oldSectionOf.push_back(old++);
    }
    for (int s = 0; s < newSections; ++s) {
        if (!oldSectionOf[static_cast<std::size_t>(s)]) continue;
        const int old = *oldSectionOf[static_cast<std::size_t>(s)];
        const auto inserted = std::count_if(update.inserted.begin(), update.inserted.end(),
                                            [&](const IndexPath& ip) { return ip.section == s; });
        const auto deleted = std::count_if(update.deleted.begin(), update.deleted.end(),
                                           [&](const IndexPath& ip) { return ip.section == old; });
        const int before = oldCounts[static_cast<std::size_t>(old)];
        const int after = newCounts[static_cast<std::size_t>(s)];
        if (after != before + inserted - deleted) {
            throw InternalInconsistency(
                "Invalid update: invalid number of rows in section " + std::to_string(s) +
                ". The number of rows contained in an existing section after the update (" + std::to_string(after) +
                ") must be equal to the number of rows contained in that section before the update (" +
                std::to_string(before) + "), plus or minus the number of rows inserted or deleted from that section (" +
                std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted).");
        }
    }

    // Old rows that survive keep their cells (and selection) at their new positions.
    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::map<IndexPath, IndexPath> newPositionOf;
    std::vector<IndexPath> toRequest;
    for (int s = 0; s < newSections; ++s) {
        const auto old = oldSectionOf[static_cast<std::size_t>(s)];
        int oldRow = 0;
        for (int row = 0; row < newCounts[static_cast<std::size_t>(s)]; ++row) {
            const IndexPath now{s, row};
            if (!old || update.inserted.contains(now)) {
                toRequest.push_back(now);
                continue;
            }
            while (update.deleted.contains({*old, oldRow})) ++oldRow;
            const IndexPath before{*old, oldRow++};
            newPositionOf[before] = now;
            if (update.reloaded.contains(before)) {
                toRequest.push_back(now);
            } else if (auto found = cells_.find(before); found != cells_.end()) {
                kept[now] = found->second;
                cells_.erase(found);
            }
        }
    }
    for (auto& [indexPath, cell] : cells_) enqueueForReuse(cell);
    std::set<IndexPath> selection;
    for (const IndexPath& ip : selected_) {
        auto moved = newPositionOf.find(ip);
        if (moved != newPositionOf.end() && !update.reloaded.contains(ip)) selection.insert(moved->second);
    }
    selected_ = std::move(selection);
    cells_ = std::move(kept);
    rowCounts_ = newCounts;
    for (const IndexPath& ip : toRequest) cells_[ip] = requestCell(ip);
    for (const IndexPath& ip : update.reconfigured) {
        auto found = cells_.find(ip);
        if (found == cells_.end()) continue;
        reconfiguring_ = std::make_pair(ip, found->second);
        auto cell = source->cellForRowAt(*this, ip);
        reconfiguring_.reset();
        found->second = cell;
    }
    displayCells();
}

void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition, bool) { lastScrolledRow_ = indexPath; }

void TableView::selectRow(std::optional<IndexPath> indexPath, bool, TableViewScrollPosition position) {
    reloadDataIfNeeded();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        for (const IndexPath& ip : std::set(selected_)) deselectRow(ip, false);
    }
    if (!indexPath || indexPath->section >= numberOfSections() || indexPath->row >= numberOfRowsInSection(indexPath->section)) {
        return;
    }
    selected_.insert(*indexPath);
    if (TableViewCell* cell = cellForRowAt(*indexPath)) cell->setSelected(true, false);
    if (position != TableViewScrollPosition::none) lastScrolledRow_ = indexPath;
}

void TableView::deselectRow(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto found = cells_.find(indexPath); found != cells_.end()) found->second->setSelected(false, false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    return selected_.empty() ? std::nullopt : std::optional<IndexPath>(*selected_.begin());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void TableView::setEditing(bool editing, bool) {
    if (editing == isEditing_) return;
    for (const IndexPath& ip : std::set(selected_)) deselectRow(ip, false);
    isEditing_ = editing;
    for (auto& [indexPath, cell] : cells_) cell->setEditing(editing, false);
}

bool TableView::userTapRow(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (!cells_.contains(indexPath)) return false;
    if (isEditing_ ? !(allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : !allowsSelection) return false;
    TableViewDelegate* d = delegate.get();
    if (d && !d->shouldHighlightRowAt(*this, indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (multiple && selected_.contains(indexPath)) {
        auto target = d ? d->willDeselectRowAt(*this, indexPath) : std::optional(indexPath);
        if (!target) return false;
        deselectRow(*target, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, *target);
        return true;
    }
    auto target = d ? d->willSelectRowAt(*this, indexPath) : std::optional(indexPath);
    if (!target) return false;
    if (!multiple) {
        for (const IndexPath& other : std::set(selected_)) {
            if (other == *target) continue;
            deselectRow(other, false);
            if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
        }
    }
    selected_.insert(*target);
    if (TableViewCell* cell = cellForRowAt(*target)) cell->setSelected(true, false);
    if ((d = delegate.get())) d->didSelectRowAt(*this, *target);
    return true;
}

std::optional<SwipeActionsConfiguration> TableView::userSwipeRow(const IndexPath& indexPath, bool leading) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(indexPath)) return std::nullopt;
    return leading ? d->leadingSwipeActionsConfigurationForRowAt(*this, indexPath)
                   : d->trailingSwipeActionsConfigurationForRowAt(*this, indexPath);
}

std::optional<bool> TableView::userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title) {
    auto configuration = userSwipeRow(indexPath, leading);
    if (!configuration) return std::nullopt;
    for (const auto& action : configuration->actions) {
        if (action->title != title) continue;
        std::optional<bool> reported;
        auto cell = cells_.at(indexPath);
        action->perform(*cell, [&reported](bool done) { reported = done; });
        return reported;
    }
    return std::nullopt;
}

std::shared_ptr<Menu> TableView::userOpenContextMenu(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(indexPath)) return nullptr;
    auto configuration = d->contextMenuConfigurationForRowAt(*this, indexPath, CGPoint{});
    if (!configuration || !configuration->actionProvider) return nullptr;
    return configuration->actionProvider({});
}

bool TableView::userMoveRow(const IndexPath& from, const IndexPath& to) {
    reloadDataIfNeeded();
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || !source || !cells_.contains(from) || !source->canMoveRowAt(*this, from)) return false;
    if (to.section != from.section || to.row < 0 || to.row >= numberOfRowsInSection(to.section)) return false;
    source->moveRowAt(*this, from, to);
    std::vector<std::shared_ptr<TableViewCell>> row;
    for (int r = 0; r < numberOfRowsInSection(from.section); ++r) row.push_back(cells_.at({from.section, r}));
    auto moved = row[static_cast<std::size_t>(from.row)];
    row.erase(row.begin() + from.row);
    row.insert(row.begin() + to.row, moved);
    for (int r = 0; r < static_cast<int>(row.size()); ++r) cells_[{from.section, r}] = row[static_cast<std::size_t>(r)];
    displayCells();
    return true;
}

bool TableView::userDragRow(const IndexPath& indexPath, DropTarget& target) {
    reloadDataIfNeeded();
    TableViewDragDelegate* d = dragDelegate.get();
    if (!d || !cells_.contains(indexPath)) return false;
    auto payload = d->itemsForBeginningDragAt(*this, indexPath);
    if (!payload || !target.canHandleDrop(*payload)) return false;
    target.performDrop(*payload);
    return true;
}

std::vector<std::vector<std::string>> TableView::rowTexts(int section) {
    reloadDataIfNeeded();
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < numberOfRowsInSection(section); ++row) {
        std::vector<std::string> texts;
        if (TableViewCell* cell = cellForRowAt({section, row})) cell->collectTexts(texts);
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
