// Drag and drop from and onto rows.
#include "Platform/UI/TableView.h"

namespace ui {

std::vector<DragItem> TableView::userBeginDrag(const IndexPath& indexPath, std::optional<CGPoint> location) {
    reloadDataIfNeeded();
    TableViewDragDelegate* d = dragDelegate.get();
    if (!dragInteractionEnabled || !d || !cells_.contains(indexPath)) return {};
    const CGRect rect = rectForRow(indexPath);
    DragSession session{this, location.value_or(CGPoint{rect.minX() + rect.size.width / 2, rect.minY() + rect.size.height / 2})};
    return d->itemsForBeginningDragSession(*this, session, indexPath);
}

bool TableView::userDragRow(const IndexPath& indexPath, DropTarget& target) {
    const auto items = userBeginDrag(indexPath);
    if (items.empty() || !target.canHandleDrop(items.front().data)) return false;
    target.performDrop(items.front().data);
    return true;
}

DropProposal TableView::userDragOver(const std::vector<DragItem>& items, std::optional<IndexPath> destination) {
    reloadDataIfNeeded();
    TableViewDropDelegate* d = dropDelegate.get();
    if (!d || items.empty() || !d->canHandleDrop(*this, items)) return {};
    return d->dropSessionDidUpdate(*this, items, destination);
}

bool TableView::userDrop(const std::vector<DragItem>& items, std::optional<IndexPath> destination) {
    const DropProposal proposal = userDragOver(items, destination);
    if (!proposal.accepts()) return false;
    dropDelegate->performDrop(*this, items, destination, proposal);
    return true;
}

}  // namespace ui
