#pragma once
// Collection-view lists: the sidebar kind of list with section headers that collapse their rows, cell
// registrations, list cells described by content configurations, swipe actions given by the list configuration,
// and drops from the app's own drags. Every visible item is displayed; items under a collapsed parent are not.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

#include "Platform/UI/TableView.h"

namespace ui {

class CollectionView;

// An accessory of a list cell; the outline disclosure collapses and expands the rows under its item.
struct CellAccessory {
    enum class Kind { outlineDisclosure, disclosureIndicator, checkmark, reorder, remove };
    enum class DisplayedState { always, whenEditing, whenNotEditing };
    Kind kind;
    DisplayedState displayed = DisplayedState::always;
    static CellAccessory outlineDisclosure(DisplayedState displayed = DisplayedState::always) {
        return {Kind::outlineDisclosure, displayed};
    }
    friend bool operator==(const CellAccessory&, const CellAccessory&) = default;
};

class CollectionViewCell : public View {
public:
    std::string kind() const override { return "CollectionViewCell"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    void collectTexts(std::vector<std::string>& texts) const override;
    // The content view fills the cell; its subviews follow their constraints.
    bool laysOutSubviewsItself() const override { return true; }
    void layoutSubviews() override;
    View& contentView() { return *contentView_; }
    Tracked<bool> isSelected{this, false};
    Tracked<std::optional<ListContentConfiguration>> contentConfiguration{this};

protected:
    CollectionViewCell();

private:
    std::shared_ptr<View> contentView_;
};

class CollectionViewListCell : public CollectionViewCell {
public:
    CollectionViewListCell() = default;
    std::string kind() const override { return "CollectionViewListCell"; }
    void encodeProperties(foundation::Object& properties) const override;
    Tracked<std::vector<CellAccessory>> accessories{this};
    bool hasOutlineDisclosure() const;
    Tracked<int> indentationLevel{this, 0};
    // Set by the list for rows that have children: whether those children show.
    Tracked<std::optional<bool>> isExpanded{this};
};

// The list layout's configuration.
struct ListConfiguration {
    enum class Appearance { plain, grouped, insetGrouped, sidebar, sidebarPlain };
    using SwipeActionsProvider = std::function<std::optional<SwipeActionsConfiguration>(const IndexPath&)>;
    Appearance appearance = Appearance::plain;
    SwipeActionsProvider leadingSwipeActionsConfigurationProvider;
    SwipeActionsProvider trailingSwipeActionsConfigurationProvider;
    bool showsSeparators = true;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsIn(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView&, const IndexPath&) = 0;
    // Tapping an outline disclosure: the data source collapses or expands the item's children.
    virtual void toggleOutlineAt(CollectionView&, const IndexPath&) {}
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual bool shouldSelectItemAt(CollectionView&, const IndexPath&) { return true; }
    virtual bool canFocusItemAt(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAt(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAt(CollectionView&, const IndexPath&) {}
    // The size of an item under a flow layout; none takes the layout's `itemSize`.
    virtual std::optional<CGSize> sizeForItemAt(CollectionView&, const IndexPath&) { return std::nullopt; }
};

// Items in one line along the scroll direction (a row of columns, or a column of rows), each the size its
// delegate gives, separated by the line spacing, inside the section inset.
struct CollectionViewFlowLayout {
    enum class ScrollDirection { vertical, horizontal };
    ScrollDirection scrollDirection = ScrollDirection::vertical;
    CGSize itemSize{50, 50};
    EdgeInsets sectionInset;
    CGFloat minimumLineSpacing = 10;
    CGFloat minimumInteritemSpacing = 10;
};

class CollectionViewDropDelegate {
public:
    virtual ~CollectionViewDropDelegate() = default;
    virtual bool canHandleDrop(CollectionView&, const std::vector<std::uint8_t>&) { return true; }
    virtual DropProposal dropSessionDidUpdate(CollectionView&, std::optional<IndexPath> destination) = 0;
    virtual void performDrop(CollectionView&, std::optional<IndexPath> destination,
                             const std::vector<std::uint8_t>& payload) = 0;
};

// Makes and configures cells of one class for items of one type; cells are reused per registration.
template <class Cell, class Item>
class CellRegistration {
public:
    using Handler = std::function<void(Cell&, const IndexPath&, const Item&)>;
    explicit CellRegistration(Handler handler) : handler_(std::move(handler)) {}
    const std::string& reuseIdentifier() const { return identifier_; }
    void configure(Cell& cell, const IndexPath& indexPath, const Item& item) const {
        if (handler_) handler_(cell, indexPath, item);
    }

private:
    static std::string nextIdentifier() {
        static int counter = 0;
        return "registration-" + std::to_string(++counter);
    }
    std::string identifier_ = nextIdentifier();
    Handler handler_;
};

class CollectionView : public ScrollView {
public:
    CollectionView() = default;
    std::string kind() const override { return "CollectionView"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its cells and scrolling mark it; which cell shows which item, its layout and appearance are encoded again
    // on every frame that marks anything.
    bool tracksChanges() const override { return true; }
    void layoutSubviews() override;
    bool laysOutSubviewsItself() const override { return true; }

    WeakDelegate<CollectionViewDataSource> dataSource;
    WeakDelegate<CollectionViewDelegate> delegate;
    WeakDelegate<CollectionViewDropDelegate> dropDelegate;
    ListConfiguration listConfiguration;
    // Set, the items are laid out in a line by it instead of as a list, and the content size follows them.
    std::optional<CollectionViewFlowLayout> flowLayout;
    // Lays the items out again from their current sizes (a flow layout asks its delegate afresh).
    void invalidateLayout() { layoutSubviews(); }
    bool allowsMultipleSelection = false;

    template <class Cell, class Item>
    std::shared_ptr<Cell> dequeueConfiguredReusableCell(const CellRegistration<Cell, Item>& registration,
                                                        const IndexPath& indexPath, const Item& item) {
        std::shared_ptr<Cell> cell = std::dynamic_pointer_cast<Cell>(takeFromPool(registration.reuseIdentifier()));
        if (!cell) cell = std::make_shared<Cell>();
        reuseIdentifiers_[cell.get()] = registration.reuseIdentifier();
        // The outline's level first, so that the registration may set its own.
        if (auto* list = dynamic_cast<CollectionViewListCell*>(cell.get()); list && outlineLevel_) {
            list->indentationLevel = *outlineLevel_;
        }
        registration.configure(*cell, indexPath, item);
        return cell;
    }

    void reloadData();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    CollectionViewCell* cellForItemAt(const IndexPath& indexPath);

    void selectItem(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectItem(const IndexPath& indexPath, bool animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }

    // What a user does
    bool userTapItem(const IndexPath& indexPath);
    void userTapOutlineDisclosure(const IndexPath& indexPath);
    std::optional<SwipeActionsConfiguration> userSwipeItem(const IndexPath& indexPath, bool leading);
    std::optional<bool> userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title);
    // Drags an app payload over a destination (none: empty space): the proposal, and the drop when it is taken.
    DropProposal userDragOver(std::optional<IndexPath> destination, const std::vector<std::uint8_t>& payload);
    bool userDrop(std::optional<IndexPath> destination, const std::vector<std::uint8_t>& payload);
    // Drops what a drag elsewhere (a table row) carries: the first item's bytes.
    bool userDropItems(std::optional<IndexPath> destination, const std::vector<DragItem>& items) {
        return !items.empty() && userDrop(destination, items.front().data);
    }
    // Set by a diffable data source while its cell provider runs: the item's outline level.
    void setOutlineLevel(std::optional<int> level) { outlineLevel_ = level; }

    std::vector<std::vector<std::string>> itemTexts(int section);

private:
    std::shared_ptr<CollectionViewCell> takeFromPool(const std::string& identifier);
    void reloadDataIfNeeded();

    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> cells_;
    std::map<std::string, std::vector<std::shared_ptr<CollectionViewCell>>> pool_;
    std::map<const CollectionViewCell*, std::string> reuseIdentifiers_;
    std::vector<int> counts_;
    std::set<IndexPath> selected_;
    std::optional<int> outlineLevel_;
    bool hasLoaded_ = false;
};

class CollectionViewController : public ViewController, public CollectionViewDelegate {
public:
    std::string kind() const override { return "CollectionViewController"; }
    void loadView() override;
    CollectionView& collectionView();
};

// A section's items as an outline: roots and the children under them, each parent expanded or collapsed.
template <class Item, class Hash = std::hash<Item>>
class SectionSnapshot {
public:
    void append(const std::vector<Item>& items, std::optional<Item> parent = std::nullopt) {
        for (const Item& item : items) {
            nodes_.push_back({item, parent});
        }
    }
    void expand(const std::vector<Item>& items) { setExpanded(items, true); }
    void collapse(const std::vector<Item>& items) { setExpanded(items, false); }
    bool isExpanded(const Item& item) const { return expanded_.contains(item); }
    bool hasChildren(const Item& item) const {
        return std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.parent == item; });
    }
    std::vector<Item> rootItems() const { return childrenOf(std::nullopt); }
    // Every item, depth first.
    std::vector<Item> items() const {
        std::vector<Item> result;
        walk(std::nullopt, result, false);
        return result;
    }
    // The items a user sees: children of collapsed parents left out.
    std::vector<Item> visibleItems() const {
        std::vector<Item> result;
        walk(std::nullopt, result, true);
        return result;
    }
    int level(const Item& item) const {
        int depth = 0;
        for (auto parent = parentOf(item); parent; parent = parentOf(*parent)) ++depth;
        return depth;
    }
    bool contains(const Item& item) const {
        return std::any_of(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.item == item; });
    }

private:
    struct Node {
        Item item;
        std::optional<Item> parent;
    };
    std::optional<Item> parentOf(const Item& item) const {
        for (const Node& n : nodes_) {
            if (n.item == item) return n.parent;
        }
        return std::nullopt;
    }
    std::vector<Item> childrenOf(const std::optional<Item>& parent) const {
        std::vector<Item> result;
        for (const Node& n : nodes_) {
            if (n.parent == parent) result.push_back(n.item);
        }
        return result;
    }
    void walk(const std::optional<Item>& parent, std::vector<Item>& out, bool visibleOnly) const {
        for (const Item& child : childrenOf(parent)) {
            out.push_back(child);
            if (!visibleOnly || isExpanded(child)) walk(child, out, visibleOnly);
        }
    }
    void setExpanded(const std::vector<Item>& items, bool expanded) {
        for (const Item& item : items) {
            if (expanded) expanded_.insert(item);
            else expanded_.erase(item);
        }
    }
    std::vector<Node> nodes_;
    std::unordered_set<Item, Hash> expanded_;
};

template <class Section, class Item, class Hash = std::hash<Item>>
class CollectionViewDiffableDataSource : public Node, public CollectionViewDataSource {
public:
    using CellProvider = std::function<std::shared_ptr<CollectionViewCell>(CollectionView&, const IndexPath&, const Item&)>;

    CollectionViewDiffableDataSource(CollectionView& collectionView, CellProvider provider)
        : collectionView_(&collectionView), provider_(std::move(provider)) {
        collectionView.dataSource = this;
    }
    std::string kind() const override { return "CollectionViewDiffableDataSource"; }

    // Replaces one section's content (appending the section when it is new); selected items that remain stay
    // selected.
    void apply(SectionSnapshot<Item, Hash> snapshot, const Section& section, bool animatingDifferences = true) {
        (void)animatingDifferences;
        CollectionView* view = collectionView_.get();
        std::vector<Item> selected;
        if (view) {
            for (const IndexPath& ip : view->indexPathsForSelectedItems()) {
                if (auto item = itemIdentifierFor(ip)) selected.push_back(*item);
            }
        }
        auto found = std::find_if(sections_.begin(), sections_.end(), [&](const auto& s) { return s.first == section; });
        if (found == sections_.end()) sections_.push_back({section, std::move(snapshot)});
        else found->second = std::move(snapshot);
        if (!view) return;
        for (const IndexPath& ip : view->indexPathsForSelectedItems()) view->deselectItem(ip, false);
        view->reloadData();
        for (const Item& item : selected) {
            if (auto ip = indexPathFor(item)) view->selectItem(*ip, false, TableViewScrollPosition::none);
        }
    }
    SectionSnapshot<Item, Hash> snapshotFor(const Section& section) const {
        for (const auto& [s, snapshot] : sections_) {
            if (s == section) return snapshot;
        }
        return {};
    }
    std::optional<Item> itemIdentifierFor(const IndexPath& indexPath) const {
        if (indexPath.section < 0 || indexPath.section >= static_cast<int>(sections_.size())) return std::nullopt;
        const auto items = sections_[static_cast<std::size_t>(indexPath.section)].second.visibleItems();
        if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items.size())) return std::nullopt;
        return items[static_cast<std::size_t>(indexPath.row)];
    }
    std::optional<IndexPath> indexPathFor(const Item& item) const {
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const auto items = sections_[s].second.visibleItems();
            auto found = std::find(items.begin(), items.end(), item);
            if (found != items.end()) return IndexPath{static_cast<int>(s), static_cast<int>(found - items.begin())};
        }
        return std::nullopt;
    }

    int numberOfSectionsIn(CollectionView&) override { return static_cast<int>(sections_.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override {
        return static_cast<int>(sections_.at(static_cast<std::size_t>(section)).second.visibleItems().size());
    }
    std::shared_ptr<CollectionViewCell> cellForItemAt(CollectionView& view, const IndexPath& indexPath) override {
        const auto& snapshot = sections_.at(static_cast<std::size_t>(indexPath.section)).second;
        const Item item = *itemIdentifierFor(indexPath);
        view.setOutlineLevel(snapshot.level(item));
        std::shared_ptr<CollectionViewCell> cell;
        try {
            cell = provider_(view, indexPath, item);
        } catch (...) {
            view.setOutlineLevel(std::nullopt);
            throw;
        }
        view.setOutlineLevel(std::nullopt);
        if (auto* list = dynamic_cast<CollectionViewListCell*>(cell.get())) {
            list->isExpanded = snapshot.hasChildren(item) ? std::optional<bool>(snapshot.isExpanded(item)) : std::nullopt;
        }
        return cell;
    }
    void toggleOutlineAt(CollectionView&, const IndexPath& indexPath) override {
        auto item = itemIdentifierFor(indexPath);
        if (!item) return;
        auto& [section, snapshot] = sections_.at(static_cast<std::size_t>(indexPath.section));
        if (!snapshot.hasChildren(*item)) return;
        auto changed = snapshot;
        if (changed.isExpanded(*item)) changed.collapse({*item});
        else changed.expand({*item});
        const Section sectionCopy = section;
        apply(std::move(changed), sectionCopy);
    }

private:
    WeakDelegate<CollectionView> collectionView_;
    CellProvider provider_;
    std::vector<std::pair<Section, SectionSnapshot<Item, Hash>>> sections_;
};

}  // namespace ui
