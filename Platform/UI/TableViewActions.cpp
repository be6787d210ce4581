// What a person does to rows: taps, clicks, swipes, context menus, editing controls and reordering.
#include "Platform/UI/TableView.h"

#include <algorithm>

#include "Platform/UI/Gesture.h"
#include "Platform/UI/Window.h"

namespace ui {

bool TableView::userTapRow(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    if (found == cells_.end()) return false;
    // A tap while a row shows its delete button only hides the button.
    if (hideDeleteConfirmation()) return false;
    auto cell = found->second;
    const CGRect bounds = cell->bounds();
    if (!deliverTouch(*cell, {bounds.size.width / 2, bounds.size.height / 2}, false)) return false;
    if (isEditing_ ? !(allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : !allowsSelection) return false;
    TableViewDelegate* d = delegate.get();
    if (d && !d->shouldHighlightRowAt(*this, indexPath)) return false;
    return selectAsTap(indexPath);
}

bool TableView::userClickRow(const IndexPath& indexPath, ClickModifier modifier) {
    reloadDataIfNeeded();
    if (!cells_.contains(indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (modifier != ClickModifier::none && !multiple && !isEditing_ && allowsMultipleSelectionDuringEditing) {
        // The table takes several rows in editing mode only: the keys begin that, as the two-finger pan does.
        const IndexPath from = modifier == ClickModifier::extend && clickAnchor_ && isValid(*clickAnchor_) ? *clickAnchor_ : indexPath;
        setClickAnchor(indexPath);
        return userMultipleSelectionPan(from, indexPath);
    }
    if (allowsFocus && focused_ != indexPath) {
        TableViewDelegate* d = delegate.get();
        if (!d || d->canFocusRowAt(*this, indexPath)) moveFocus(indexPath);
    }
    if (!multiple || isEditing_ || modifier == ClickModifier::toggle) {
        setClickAnchor(indexPath);
        return userTapRow(indexPath);
    }
    if (modifier == ClickModifier::extend && clickAnchor_ && isValid(*clickAnchor_)) {
        const IndexPath first = std::min(*clickAnchor_, indexPath), last = std::max(*clickAnchor_, indexPath);
        bool changed = false;
        for (int s = first.section; s <= last.section && s < static_cast<int>(sections_.size()); ++s) {
            const int start = s == first.section ? first.row : 0;
            const int end = s == last.section ? last.row : sections_[static_cast<std::size_t>(s)].rows - 1;
            for (int r = start; r <= end; ++r) {
                const IndexPath at{s, r};
                if (at != indexPath && isValid(at) && !selected_.contains(at)) changed = selectAsTap(at) || changed;
            }
        }
        // The row clicked is selected last: it is the one the person chose (the delegate hears so also when it
        // was selected already).
        if (!selected_.contains(indexPath)) return selectAsTap(indexPath) || changed;
        if (TableViewDelegate* d = delegate.get()) d->didSelectRowAt(*this, indexPath);
        return true;
    }
    // A plain click: this row alone.
    setClickAnchor(indexPath);
    TableViewDelegate* d = delegate.get();
    for (const IndexPath& other : std::set(selected_)) {
        if (other == indexPath) continue;
        deselectRow(other, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
    }
    if (selected_.contains(indexPath)) return true;
    return userTapRow(indexPath);
}

void TableView::userTapBackground() {
    auto keepAlive = weak_from_this().lock();
    // The table's own tap recognizers see the tap (below the last row); the field being edited ends.
    if (isHiddenInHierarchy() || !isUserInteractionEnabled) return;
    if (hideDeleteConfirmation()) return;
    const CGRect shown = visibleRect();
    deliverTouch(*this, {shown.minX() + shown.size.width / 2, std::min(shown.maxY() - 1, std::max(shown.minY(), contentSize().height + 1))}, false);
    if (Window* in = window()) in->endEditing(false);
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

std::optional<bool> TableView::userFullSwipeRow(const IndexPath& indexPath, bool leading) {
    auto configuration = userSwipeRow(indexPath, leading);
    if (!configuration || configuration->actions.empty() || !configuration->performsFirstActionWithFullSwipe) {
        return std::nullopt;
    }
    std::optional<bool> reported;
    auto cell = cells_.at(indexPath);
    auto action = configuration->actions.front();
    action->perform(*cell, [&reported](bool done) { reported = done; });
    return reported;
}

std::shared_ptr<Menu> TableView::userOpenContextMenu(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(indexPath)) return nullptr;
    const CGRect rect = rectForRow(indexPath);
    auto configuration = d->contextMenuConfigurationForRowAt(*this, indexPath, {rect.minX() + rect.size.width / 2,
                                                                                rect.minY() + rect.size.height / 2});
    if (!configuration || !configuration->actionProvider) return nullptr;
    return configuration->actionProvider({});
}

bool TableView::userTapEditingControl(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || found == cells_.end() || !source || !found->second->editingControl_) return false;
    auto keepAlive = weak_from_this().lock();
    auto cell = found->second;
    if (*cell->editingControl_ == TableViewCellEditingStyle::remove) {
        // The control shows the row's delete button, or hides it again; only the button deletes.
        const bool wasShowing = cell->deleteConfirmation_.has_value();
        hideDeleteConfirmation();
        if (wasShowing) return true;
        TableViewDelegate* d = delegate.get();
        cell->deleteConfirmation_ = (d ? d->titleForDeleteConfirmationButtonForRowAt(*this, indexPath) : std::nullopt).value_or("Delete");
        cell->layoutSubviews();
        return true;
    }
    hideDeleteConfirmation();
    source->commitEditingStyle(*this, *cell->editingControl_, indexPath);
    return true;
}

bool TableView::userTapDeleteConfirmation(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || found == cells_.end() || !source || !found->second->deleteConfirmation_) return false;
    auto keepAlive = weak_from_this().lock();
    hideDeleteConfirmation();
    source->commitEditingStyle(*this, TableViewCellEditingStyle::remove, indexPath);
    return true;
}

bool TableView::userTapAccessoryButton(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    if (found == cells_.end()) return false;
    const auto type = isEditing_ ? found->second->editingAccessoryType : found->second->accessoryType;
    if (type != TableViewCellAccessoryType::detailButton && type != TableViewCellAccessoryType::detailDisclosureButton) return false;
    if (TableViewDelegate* d = delegate.get()) d->accessoryButtonTappedForRowWith(*this, indexPath);
    return true;
}

bool TableView::userMoveRow(const IndexPath& from, const IndexPath& to) {
    reloadDataIfNeeded();
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || !source || !cells_.contains(from) || !source->canMoveRowAt(*this, from)) return false;
    // A row can land at any row of its own section, or at any position up to the end of another.
    auto canLand = [&](const IndexPath& ip) {
        if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size()) || ip.row < 0) return false;
        const int rows = sections_[static_cast<std::size_t>(ip.section)].rows;
        return ip.row < (ip.section == from.section ? rows : rows + 1);
    };
    if (!canLand(to)) return false;
    IndexPath target = to;
    if (TableViewDelegate* d = delegate.get()) target = d->targetIndexPathForMoveFromRowAt(*this, from, to);
    if (!canLand(target)) return false;
    if (target == from) return true;
    auto keepAlive = weak_from_this().lock();
    source->moveRowAt(*this, from, target);
    PendingUpdate update;
    update.moved.push_back({from, target});
    applyUpdate(update, true);
    return true;
}

bool TableView::userMultipleSelectionPan(const IndexPath& from, const IndexPath& through) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(from) || !d->shouldBeginMultipleSelectionInteractionAt(*this, from)) return false;
    auto keepAlive = weak_from_this().lock();
    setEditing(true, true);
    d->didBeginMultipleSelectionInteractionAt(*this, from);
    const IndexPath first = std::min(from, through), last = std::max(from, through);
    for (int s = first.section; s <= last.section && s < static_cast<int>(sections_.size()); ++s) {
        const int start = s == first.section ? first.row : 0;
        const int end = s == last.section ? last.row : sections_[static_cast<std::size_t>(s)].rows - 1;
        for (int r = start; r <= end; ++r) {
            if (isValid({s, r}) && !selected_.contains({s, r})) selectAsTap({s, r});
        }
    }
    if ((d = delegate.get())) d->didEndMultipleSelectionInteraction(*this);
    return true;
}

}  // namespace ui
