// Selection and editing mode, as code sets them and as a tap makes them.
#include "Platform/UI/TableView.h"

namespace ui {

void TableView::selectRow(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position) {
    reloadDataIfNeeded();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        for (const IndexPath& ip : std::set(selected_)) deselectRow(ip, false);
    }
    if (!indexPath || !isValid(*indexPath)) return;
    selected_.insert(*indexPath);
    if (TableViewCell* cell = cellForRowAt(*indexPath)) cell->setSelected(true, false);
    if (position != TableViewScrollPosition::none) scrollToRow(*indexPath, position, animated);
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
    TableViewDataSource* source = dataSource.get();
    TableViewDelegate* d = delegate.get();
    for (auto& [indexPath, cell] : cells_) {
        cell->setEditing(editing, false);
        cell->editingControl_.reset();
        cell->deleteConfirmation_.reset();
        cell->showsSelectionControl_ = false;
        if (editing && source && source->canEditRowAt(*this, indexPath)) {
            const auto control = d ? d->editingStyleForRowAt(*this, indexPath) : TableViewCellEditingStyle::remove;
            if (allowsMultipleSelectionDuringEditing) cell->showsSelectionControl_ = true;
            else if (control != TableViewCellEditingStyle::none) cell->editingControl_ = control;
        }
        cell->showsReorderControl_ = editing && source && source->canMoveRowAt(*this, indexPath);
        cell->layoutSubviews();
    }
}

bool TableView::selectAsTap(const IndexPath& indexPath) {
    auto keepAlive = weak_from_this().lock();
    TableViewDelegate* d = delegate.get();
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

std::optional<IndexPath> TableView::deleteConfirmationRow() const {
    for (const auto& [indexPath, cell] : cells_)
        if (cell->deleteConfirmation_) return indexPath;
    return std::nullopt;
}

bool TableView::hideDeleteConfirmation() {
    bool hid = false;
    for (auto& [indexPath, cell] : cells_) {
        if (!cell->deleteConfirmation_) continue;
        cell->deleteConfirmation_.reset();
        cell->layoutSubviews();
        hid = true;
    }
    return hid;
}

}  // namespace ui
