#pragma once
// Snapshots and the diffable data source of table views. Rows are identified by their item identifiers (equal
// and hashed as the item type says); applying a snapshot turns the difference into one batch of row updates:
// deletions, insertions, items that changed place (moved as a delete and an insert), reloads (a fresh cell) and
// reconfigures (the row's own cell handed back to the cell provider).

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Platform/UI/TableView.h"

namespace ui {

template <class Section, class Item, class Hash = std::hash<Item>>
class DiffableDataSourceSnapshot {
public:
    void appendSections(const std::vector<Section>& sections) {
        for (const Section& s : sections) sections_.push_back({s, {}});
    }
    // Appends to the given section, or to the last one; throws when there is no section.
    void appendItems(const std::vector<Item>& items, std::optional<Section> section = std::nullopt) {
        if (sections_.empty()) throw InternalInconsistency("There are currently no sections in the data source");
        auto& target = section ? sectionNamed(*section) : sections_.back();
        for (const Item& item : items) target.items.push_back(item);
    }
    void insertItemsBefore(const std::vector<Item>& items, const Item& before) { insertItems(items, before, 0); }
    void insertItemsAfter(const std::vector<Item>& items, const Item& after) { insertItems(items, after, 1); }
    void deleteItems(const std::vector<Item>& items) {
        std::unordered_set<Item, Hash> gone(items.begin(), items.end());
        for (auto& s : sections_) std::erase_if(s.items, [&](const Item& i) { return gone.contains(i); });
        for (const Item& item : items) {
            reloaded_.erase(item);
            reconfigured_.erase(item);
        }
    }
    void deleteAllItems() {
        sections_.clear();
        reloaded_.clear();
        reconfigured_.clear();
    }
    void reloadItems(const std::vector<Item>& items) { mark(items, reloaded_); }
    void reconfigureItems(const std::vector<Item>& items) { mark(items, reconfigured_); }

    std::vector<Section> sectionIdentifiers() const {
        std::vector<Section> result;
        for (const auto& s : sections_) result.push_back(s.identifier);
        return result;
    }
    std::vector<Item> itemIdentifiers() const {
        std::vector<Item> result;
        for (const auto& s : sections_) result.insert(result.end(), s.items.begin(), s.items.end());
        return result;
    }
    std::vector<Item> itemIdentifiersInSection(const Section& section) const {
        for (const auto& s : sections_) {
            if (s.identifier == section) return s.items;
        }
        return {};
    }
    int numberOfSections() const { return static_cast<int>(sections_.size()); }
    int numberOfItems() const { return static_cast<int>(itemIdentifiers().size()); }
    int numberOfItemsInSection(int section) const { return static_cast<int>(sections_.at(static_cast<std::size_t>(section)).items.size()); }
    std::optional<int> indexOfItem(const Item& item) const {
        const auto items = itemIdentifiers();
        auto found = std::find(items.begin(), items.end(), item);
        return found == items.end() ? std::nullopt : std::optional<int>(static_cast<int>(found - items.begin()));
    }
    std::optional<IndexPath> indexPathOfItem(const Item& item) const {
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const auto& items = sections_[s].items;
            auto found = std::find(items.begin(), items.end(), item);
            if (found != items.end()) return IndexPath{static_cast<int>(s), static_cast<int>(found - items.begin())};
        }
        return std::nullopt;
    }
    std::optional<Item> itemAt(const IndexPath& indexPath) const {
        if (indexPath.section < 0 || indexPath.section >= numberOfSections()) return std::nullopt;
        const auto& items = sections_[static_cast<std::size_t>(indexPath.section)].items;
        if (indexPath.row < 0 || indexPath.row >= static_cast<int>(items.size())) return std::nullopt;
        return items[static_cast<std::size_t>(indexPath.row)];
    }
    const std::unordered_set<Item, Hash>& reloadedItemIdentifiers() const { return reloaded_; }
    const std::unordered_set<Item, Hash>& reconfiguredItemIdentifiers() const { return reconfigured_; }
    void clearMarks() {
        reloaded_.clear();
        reconfigured_.clear();
    }

private:
    struct SectionEntry {
        Section identifier;
        std::vector<Item> items;
    };
    SectionEntry& sectionNamed(const Section& section) {
        for (auto& s : sections_) {
            if (s.identifier == section) return s;
        }
        throw InternalInconsistency("Invalid section identifier");
    }
    void insertItems(const std::vector<Item>& items, const Item& anchor, int offset) {
        for (auto& s : sections_) {
            auto found = std::find(s.items.begin(), s.items.end(), anchor);
            if (found == s.items.end()) continue;
            s.items.insert(found + offset, items.begin(), items.end());
            return;
        }
        throw InternalInconsistency("Invalid item identifier specified for insert");
    }
    void mark(const std::vector<Item>& items, std::unordered_set<Item, Hash>& marks) {
        const auto all = itemIdentifiers();
        for (const Item& item : items) {
            if (std::find(all.begin(), all.end(), item) == all.end()) {
                throw InternalInconsistency("Attempted to reload or reconfigure an item identifier that does not exist "
                                            "in the snapshot");
            }
            marks.insert(item);
        }
    }

    std::vector<SectionEntry> sections_;
    std::unordered_set<Item, Hash> reloaded_;
    std::unordered_set<Item, Hash> reconfigured_;
};

template <class Section, class Item, class Hash = std::hash<Item>>
class TableViewDiffableDataSource : public Node, public TableViewDataSource {
public:
    using Snapshot = DiffableDataSourceSnapshot<Section, Item, Hash>;
    using CellProvider = std::function<std::shared_ptr<TableViewCell>(TableView&, const IndexPath&, const Item&)>;

    // Becomes the table's data source; the table holds it weakly, so its owner must keep it.
    TableViewDiffableDataSource(TableView& tableView, CellProvider cellProvider)
        : tableView_(&tableView), cellProvider_(std::move(cellProvider)) {
        tableView.dataSource = this;
    }
    std::string kind() const override { return "TableViewDiffableDataSource"; }

    Snapshot snapshot() const {
        Snapshot copy = snapshot_;
        copy.clearMarks();
        return copy;
    }
    TableViewRowAnimation defaultRowAnimation = TableViewRowAnimation::automatic;

    // Throws InternalInconsistency when the snapshot holds an item twice.
    void apply(Snapshot snapshot, bool animatingDifferences = true, std::function<void()> completion = {}) {
        (void)animatingDifferences;
        requireUniqueItems(snapshot);
        TableView* table = tableView_.get();
        if (!table) return;
        if (!loaded_) {
            applySnapshotUsingReloadData(std::move(snapshot), std::move(completion));
            return;
        }
        const Snapshot old = std::exchange(snapshot_, snapshot);
        table->performBatchUpdates([&] { describeDifference(*table, old, snapshot); });
        snapshot_.clearMarks();
        if (completion) completion();
    }
    void applySnapshotUsingReloadData(Snapshot snapshot, std::function<void()> completion = {}) {
        requireUniqueItems(snapshot);
        snapshot_ = std::move(snapshot);
        snapshot_.clearMarks();
        loaded_ = true;
        if (TableView* table = tableView_.get()) table->reloadData();
        if (completion) completion();
    }
    std::optional<Item> itemIdentifierFor(const IndexPath& indexPath) const { return snapshot_.itemAt(indexPath); }
    std::optional<IndexPath> indexPathFor(const Item& item) const { return snapshot_.indexPathOfItem(item); }

    int numberOfSectionsIn(TableView&) override { return snapshot_.numberOfSections(); }
    int numberOfRowsInSection(TableView&, int section) override { return snapshot_.numberOfItemsInSection(section); }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& tableView, const IndexPath& indexPath) override {
        auto item = snapshot_.itemAt(indexPath);
        if (!item) throw InternalInconsistency("no item for a requested row");
        return cellProvider_(tableView, indexPath, *item);
    }

private:
    static void requireUniqueItems(const Snapshot& snapshot) {
        std::unordered_set<Item, Hash> seen;
        for (const Item& item : snapshot.itemIdentifiers()) {
            if (!seen.insert(item).second) {
                throw InternalInconsistency("Fatal: supplied item identifiers are not unique.");
            }
        }
    }

    // Deletes what left, inserts what came, and moves (delete and insert) the kept items that changed order:
    // the longest run of kept items in unchanged relative order stays put.
    static void describeDifference(TableView& table, const Snapshot& old, const Snapshot& now) {
        std::unordered_map<Item, IndexPath, Hash> before, after;
        for (int s = 0; s < old.numberOfSections(); ++s) {
            const auto items = old.itemIdentifiersInSection(old.sectionIdentifiers()[static_cast<std::size_t>(s)]);
            for (int r = 0; r < static_cast<int>(items.size()); ++r) before[items[static_cast<std::size_t>(r)]] = {s, r};
        }
        for (int s = 0; s < now.numberOfSections(); ++s) {
            const auto items = now.itemIdentifiersInSection(now.sectionIdentifiers()[static_cast<std::size_t>(s)]);
            for (int r = 0; r < static_cast<int>(items.size()); ++r) after[items[static_cast<std::size_t>(r)]] = {s, r};
        }
        std::vector<IndexPath> deleted, inserted, reloaded, reconfigured;
        // Kept items in old order, with their new positions.
        std::vector<std::pair<IndexPath, IndexPath>> kept;
        for (const Item& item : old.itemIdentifiers()) {
            auto found = after.find(item);
            if (found == after.end()) deleted.push_back(before[item]);
            else kept.push_back({before[item], found->second});
        }
        std::unordered_set<std::size_t> stays = longestIncreasingRun(kept);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (!stays.contains(i)) {
                deleted.push_back(kept[i].first);
                inserted.push_back(kept[i].second);
            }
        }
        for (const Item& item : now.itemIdentifiers()) {
            if (!before.contains(item)) inserted.push_back(after[item]);
        }
        for (std::size_t i : stays) {
            const Item item = *now.itemAt(kept[i].second);
            if (now.reloadedItemIdentifiers().contains(item)) reloaded.push_back(kept[i].first);
            else if (now.reconfiguredItemIdentifiers().contains(item)) reconfigured.push_back(kept[i].second);
        }
        const int oldSections = old.numberOfSections(), newSections = now.numberOfSections();
        if (newSections > oldSections) {
            std::vector<int> added;
            for (int s = oldSections; s < newSections; ++s) added.push_back(s);
            table.insertSections(added, TableViewRowAnimation::automatic);
            std::erase_if(inserted, [&](const IndexPath& ip) { return ip.section >= oldSections; });
        } else if (newSections < oldSections) {
            std::vector<int> removed;
            for (int s = newSections; s < oldSections; ++s) removed.push_back(s);
            table.deleteSections(removed, TableViewRowAnimation::automatic);
            std::erase_if(deleted, [&](const IndexPath& ip) { return ip.section >= newSections; });
        }
        table.deleteRows(deleted, TableViewRowAnimation::automatic);
        table.insertRows(inserted, TableViewRowAnimation::automatic);
        table.reloadRows(reloaded, TableViewRowAnimation::automatic);
        table.reconfigureRows(reconfigured);
    }

    static std::unordered_set<std::size_t> longestIncreasingRun(const std::vector<std::pair<IndexPath, IndexPath>>& kept) {
        std::vector<std::size_t> tails, previous(kept.size(), SIZE_MAX);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            auto position = std::lower_bound(tails.begin(), tails.end(), i, [&](std::size_t a, std::size_t b) {
                return kept[a].second < kept[b].second;
            });
            if (position != tails.begin()) previous[i] = *(position - 1);
            if (position == tails.end()) tails.push_back(i);
            else *position = i;
        }
        std::unordered_set<std::size_t> run;
        for (std::size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = previous[i]) run.insert(i);
        return run;
    }

    WeakDelegate<TableView> tableView_;
    CellProvider cellProvider_;
    Snapshot snapshot_;
    bool loaded_ = false;
};

}  // namespace ui
