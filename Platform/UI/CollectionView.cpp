#include "Platform/UI/CollectionView.h"

#include <cmath>

#include "Platform/UI/TextLayout.h"

namespace ui {

CollectionViewCell::CollectionViewCell() : contentView_(std::make_shared<View>()) { addSubview(contentView_); }

void CollectionViewCell::layoutSubviews() {
    contentView_->frame = bounds();
    contentView_->layoutSubviews();
    for (const auto& subview : std::vector(subviews())) {
        if (subview != contentView_) subview->layoutSubviews();
    }
}

void CollectionViewCell::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (isSelected) p.set("selected", true);
    if (contentConfiguration) {
        const auto& c = *contentConfiguration;
        if (c.text) p.set("text", *c.text);
        if (c.secondaryText) p.set("secondaryText", *c.secondaryText);
        if (c.image) p.set("image", c.image->description());
        // Where the configuration's image and texts go: after the indentation, the image, then the texts, one
        // above the other, centred in the row; a disclosure keeps the trailing end.
        const Font textFont = c.textFont.value_or(Font::preferredFont(TextStyle::body));
        const Font secondaryFont = Font::preferredFont(TextStyle::subheadline);
        p.set("textFont", textFont.description());
        p.set("secondaryTextFont", secondaryFont.description());
        if (c.textColor) p.set("textColor", c.textColor->encoded());
        if (c.secondaryTextColor) p.set("secondaryTextColor", c.secondaryTextColor->encoded());
        if (c.imageTintColor) p.set("imageTintColor", c.imageTintColor->encoded());
        const auto* list = dynamic_cast<const CollectionViewListCell*>(this);
        CGFloat x = 12 + 16 * (list ? list->indentationLevel : 0);
        const CGFloat end = std::max(x, frame.size.width - 12 - (list && list->hasOutlineDisclosure() ? 28 : 0));
        auto rect = [](CGFloat rx, CGFloat ry, CGFloat rw, CGFloat rh) { return foundation::Array{rx, ry, rw, rh}; };
        foundation::Object frames;
        if (c.image) {
            ImageView sample(c.image);
            const CGSize size = sample.intrinsicContentSize();
            frames.set("image", rect(x, std::round((frame.size.height - size.height) / 2), size.width, size.height));
            x += size.width + 12;
        }
        const CGFloat width = std::max<CGFloat>(0, end - x);
        const CGFloat textHeight = c.text ? measureText(singleLine(*c.text), textFont, width, 1).height : 0;
        const CGFloat secondaryHeight = c.secondaryText ? measureText(singleLine(*c.secondaryText), secondaryFont, width, 1).height : 0;
        const CGFloat top = std::round((frame.size.height - textHeight - secondaryHeight) / 2);
        if (c.text) frames.set("text", rect(x, top, width, textHeight));
        if (c.secondaryText) frames.set("secondaryText", rect(x, top + textHeight, width, secondaryHeight));
        p.set("configurationFrames", std::move(frames));
    }
}

void CollectionViewCell::collectTexts(std::vector<std::string>& texts) const {
    if (contentConfiguration) {
        if (contentConfiguration->text) texts.push_back(*contentConfiguration->text);
        if (contentConfiguration->secondaryText) texts.push_back(*contentConfiguration->secondaryText);
    }
    View::collectTexts(texts);
}

bool CollectionViewListCell::hasOutlineDisclosure() const {
    for (const CellAccessory& accessory : accessories) {
        if (accessory.kind == CellAccessory::Kind::outlineDisclosure) return true;
    }
    return false;
}

void CollectionViewListCell::encodeProperties(foundation::Object& p) const {
    CollectionViewCell::encodeProperties(p);
    if (indentationLevel > 0) p.set("indentationLevel", indentationLevel.get());
    if (isExpanded) p.set("expanded", *isExpanded);
    if (hasOutlineDisclosure()) p.set("outlineDisclosure", true);
}

void CollectionView::encodeProperties(foundation::Object& p) const {
    ScrollView::encodeProperties(p);
    p.set("appearance", static_cast<int>(listConfiguration.appearance));
}

void CollectionView::layoutSubviews() {
    reloadDataIfNeeded();
    if (flowLayout) {
        const bool horizontal = flowLayout->scrollDirection == CollectionViewFlowLayout::ScrollDirection::horizontal;
        const EdgeInsets& inset = flowLayout->sectionInset;
        CGFloat along = horizontal ? inset.left : inset.top;
        bool first = true;
        for (auto& [indexPath, cell] : cells_) {
            CGSize size = flowLayout->itemSize;
            if (CollectionViewDelegate* d = delegate.get()) size = d->sizeForItemAt(*this, indexPath).value_or(size);
            if (!first) along += flowLayout->minimumLineSpacing;
            first = false;
            cell->frame = horizontal ? CGRect::make(along, inset.top, size.width, size.height)
                                     : CGRect::make(inset.left, along, size.width, size.height);
            cell->contentView().frame = cell->bounds();
            along += horizontal ? size.width : size.height;
        }
        setContentSize(horizontal ? CGSize{along + inset.right, frame.size.height}
                                  : CGSize{frame.size.width, along + inset.bottom});
        for (const auto& subview : std::vector(subviews())) subview->layoutSubviews();
        return;
    }
    CGFloat y = 0;
    for (auto& [indexPath, cell] : cells_) {
        cell->frame = CGRect::make(0, y, frame.size.width, 44);
        cell->contentView().frame = cell->bounds();
        y += 44;
    }
    for (const auto& subview : std::vector(subviews())) subview->layoutSubviews();
}

std::shared_ptr<CollectionViewCell> CollectionView::takeFromPool(const std::string& identifier) {
    auto& pool = pool_[identifier];
    if (pool.empty()) return nullptr;
    auto cell = pool.front();
    pool.erase(pool.begin());
    return cell;
}

void CollectionView::reloadDataIfNeeded() {
    if (!hasLoaded_) reloadData();
}

void CollectionView::reloadData() {
    hasLoaded_ = true;
    for (auto& [indexPath, cell] : cells_) {
        cell->removeFromSuperview();
        cell->isSelected = false;
        if (auto found = reuseIdentifiers_.find(cell.get()); found != reuseIdentifiers_.end()) pool_[found->second].push_back(cell);
    }
    cells_.clear();
    counts_.clear();
    CollectionViewDataSource* source = dataSource.get();
    const int sections = source ? source->numberOfSectionsIn(*this) : 0;
    for (int s = 0; s < sections; ++s) counts_.push_back(source->numberOfItemsInSection(*this, s));
    std::erase_if(selected_, [&](const IndexPath& ip) {
        return ip.section >= sections || ip.row >= counts_[static_cast<std::size_t>(ip.section)];
    });
    for (int s = 0; s < sections; ++s) {
        for (int row = 0; row < counts_[static_cast<std::size_t>(s)]; ++row) {
            auto cell = source->cellForItemAt(*this, {s, row});
            if (!cell) throw InternalInconsistency("collection view data source returned no cell");
            cell->isSelected = selected_.contains({s, row});
            cells_[{s, row}] = cell;
            addSubview(cell);
        }
    }
    layoutSubviews();
}

int CollectionView::numberOfSections() {
    reloadDataIfNeeded();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    reloadDataIfNeeded();
    return section >= 0 && section < static_cast<int>(counts_.size()) ? counts_[static_cast<std::size_t>(section)] : 0;
}

CollectionViewCell* CollectionView::cellForItemAt(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second.get();
}

void CollectionView::selectItem(std::optional<IndexPath> indexPath, bool, TableViewScrollPosition) {
    reloadDataIfNeeded();
    if (!indexPath || !allowsMultipleSelection) {
        for (const IndexPath& ip : std::set(selected_)) deselectItem(ip, false);
    }
    if (!indexPath || !cells_.contains(*indexPath)) return;
    selected_.insert(*indexPath);
    cells_.at(*indexPath)->isSelected = true;
}

void CollectionView::deselectItem(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto found = cells_.find(indexPath); found != cells_.end()) found->second->isSelected = false;
}

bool CollectionView::userTapItem(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (!cells_.contains(indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    CollectionViewDelegate* d = delegate.get();
    if (d && !d->shouldSelectItemAt(*this, indexPath)) return false;
    if (!allowsMultipleSelection) {
        for (const IndexPath& other : std::set(selected_)) {
            if (other == indexPath) continue;
            deselectItem(other, false);
            if ((d = delegate.get())) d->didDeselectItemAt(*this, other);
        }
    }
    selected_.insert(indexPath);
    cells_.at(indexPath)->isSelected = true;
    if ((d = delegate.get())) d->didSelectItemAt(*this, indexPath);
    return true;
}

void CollectionView::userTapOutlineDisclosure(const IndexPath& indexPath) {
    if (CollectionViewDataSource* source = dataSource.get()) source->toggleOutlineAt(*this, indexPath);
}

std::optional<SwipeActionsConfiguration> CollectionView::userSwipeItem(const IndexPath& indexPath, bool leading) {
    reloadDataIfNeeded();
    if (!cells_.contains(indexPath)) return std::nullopt;
    const auto& provider = leading ? listConfiguration.leadingSwipeActionsConfigurationProvider
                                   : listConfiguration.trailingSwipeActionsConfigurationProvider;
    return provider ? provider(indexPath) : std::nullopt;
}

std::optional<bool> CollectionView::userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title) {
    auto configuration = userSwipeItem(indexPath, leading);
    if (!configuration) return std::nullopt;
    for (const auto& action : configuration->actions) {
        if (action->title != title) continue;
        std::optional<bool> reported;
        action->perform(*cells_.at(indexPath), [&reported](bool done) { reported = done; });
        return reported;
    }
    return std::nullopt;
}

DropProposal CollectionView::userDragOver(std::optional<IndexPath> destination, const std::vector<std::uint8_t>& payload) {
    CollectionViewDropDelegate* d = dropDelegate.get();
    if (!d || !d->canHandleDrop(*this, payload)) return {};
    return d->dropSessionDidUpdate(*this, destination);
}

bool CollectionView::userDrop(std::optional<IndexPath> destination, const std::vector<std::uint8_t>& payload) {
    const DropProposal proposal = userDragOver(destination, payload);
    if (proposal.operation != DropProposal::Operation::copy && proposal.operation != DropProposal::Operation::move) {
        return false;
    }
    dropDelegate->performDrop(*this, destination, payload);
    return true;
}

std::vector<std::vector<std::string>> CollectionView::itemTexts(int section) {
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < numberOfItemsInSection(section); ++row) {
        std::vector<std::string> texts;
        if (CollectionViewCell* cell = cellForItemAt({section, row})) cell->collectTexts(texts);
        rows.push_back(std::move(texts));
    }
    return rows;
}

void CollectionViewController::loadView() {
    auto view = std::make_shared<CollectionView>();
    view->delegate = this;
    setView(view);
}

CollectionView& CollectionViewController::collectionView() { return static_cast<CollectionView&>(view()); }

}  // namespace ui
