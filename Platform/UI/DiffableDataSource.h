#pragma once
// Snapshots and the diffable data source of table views. Rows are identified by their item identifiers (equal
// and hashed as the item type says); applying a snapshot turns the difference into one batch of row updates:
// deletions, insertions, items that changed place (moved as a delete and an insert), reloads (a fresh cell) and
// reconfigures (the row's own cell handed back to the cell provider). Sections are identified by their own
// identifiers: a section whose identifier changed in place is reloaded whole.
//
// A difference costs the changed part of each section: the runs of items at a section's head and tail that are
// the same in both snapshots are compared in order and not diffed, and the data source keeps the set of its
// items, so that a batch of new rows at either end of a long list costs little more than the new rows.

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
    const Section& sectionIdentifierAt(int index) const { return sections_.at(static_cast<std::size_t>(index)).identifier; }
    const std::vector<Item>& itemsInSection(int index) const { return sections_.at(static_cast<std::size_t>(index)).items; }
    int numberOfItems() const {
        std::size_t count = 0;
        for (const auto& s : sections_) count += s.items.size();
        return static_cast<int>(count);
    }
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
        std::unordered_set<Item, Hash> missing(items.begin(), items.end());
        for (const auto& s : sections_) {
            for (const Item& item : s.items) {
                if (missing.empty()) break;
                missing.erase(item);
            }
        }
        if (!missing.empty()) {
            throw InternalInconsistency("Attempted to reload or reconfigure an item identifier that does not exist "
                                        "in the snapshot");
        }
        marks.insert(items.begin(), items.end());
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
    // The number of items of the current snapshot, without copying it.
    int numberOfItems() const { return snapshot_.numberOfItems(); }
    TableViewRowAnimation defaultRowAnimation = TableViewRowAnimation::automatic;

    // Throws InternalInconsistency when the snapshot holds an item twice.
    void apply(Snapshot snapshot, bool animatingDifferences = true, std::function<void()> completion = {}) {
        (void)animatingDifferences;
        TableView* table = tableView_.get();
        if (!table || !loaded_) {
            applySnapshotUsingReloadData(std::move(snapshot), std::move(completion));
            return;
        }
        Difference difference = describeDifference(snapshot_, snapshot, items_);
        for (const Item& item : difference.leaving) items_.erase(item);
        for (const Item& item : difference.arriving) items_.insert(item);
        snapshot_ = std::move(snapshot);
        table->performBatchUpdates([&] { difference.applyTo(*table); });
        snapshot_.clearMarks();
        if (completion) completion();
    }
    void applySnapshotUsingReloadData(Snapshot snapshot, std::function<void()> completion = {}) {
        std::unordered_set<Item, Hash> items;
        for (const Item& item : snapshot.itemIdentifiers()) {
            if (!items.insert(item).second) throw InternalInconsistency("Fatal: supplied item identifiers are not unique.");
        }
        items_ = std::move(items);
        snapshot_ = std::move(snapshot);
        snapshot_.clearMarks();
        TableView* table = tableView_.get();
        if (!table) return;
        loaded_ = true;
        table->reloadData();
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
    // The row and section updates that turn one snapshot into the next, and the items that left or came.
    struct Difference {
        std::vector<int> insertedSections, deletedSections, reloadedSections;
        std::vector<IndexPath> deleted, inserted, reloaded, reconfigured;
        std::vector<Item> leaving, arriving;

        void applyTo(TableView& table) const {
            if (!insertedSections.empty()) table.insertSections(insertedSections, TableViewRowAnimation::automatic);
            if (!deletedSections.empty()) table.deleteSections(deletedSections, TableViewRowAnimation::automatic);
            if (!reloadedSections.empty()) table.reloadSections(reloadedSections, TableViewRowAnimation::automatic);
            table.deleteRows(deleted, TableViewRowAnimation::automatic);
            table.insertRows(inserted, TableViewRowAnimation::automatic);
            table.reloadRows(reloaded, TableViewRowAnimation::automatic);
            table.reconfigureRows(reconfigured);
        }
    };

    // Sections keep their rows when they keep their identifier at their index: those are diffed row by row,
    // after the runs at their head and tail that did not change. Other sections are reloaded, inserted or
    // deleted whole. `current` holds every item of the old snapshot, to find duplicates in the new one.
    static Difference describeDifference(const Snapshot& old, const Snapshot& now,
                                         const std::unordered_set<Item, Hash>& current) {
        Difference d;
        const int oldSections = old.numberOfSections(), newSections = now.numberOfSections();
        const int common = std::min(oldSections, newSections);
        std::vector<bool> kept(static_cast<std::size_t>(std::max(oldSections, newSections)), false);
        for (int s = 0; s < common; ++s) {
            kept[static_cast<std::size_t>(s)] = old.sectionIdentifierAt(s) == now.sectionIdentifierAt(s);
            if (!kept[static_cast<std::size_t>(s)]) d.reloadedSections.push_back(s);
        }
        for (int s = common; s < newSections; ++s) d.insertedSections.push_back(s);
        for (int s = common; s < oldSections; ++s) d.deletedSections.push_back(s);
        auto isKept = [&](int s) { return kept[static_cast<std::size_t>(s)]; };

        // The unchanged head and tail of each kept section: [head, tail) of each side is its changed part.
        struct Part {
            std::size_t oldBegin = 0, oldEnd = 0, newBegin = 0, newEnd = 0;
        };
        std::vector<Part> parts(static_cast<std::size_t>(std::max(oldSections, newSections)));
        for (int s = 0; s < std::max(oldSections, newSections); ++s) {
            Part& p = parts[static_cast<std::size_t>(s)];
            p.oldEnd = s < oldSections ? old.itemsInSection(s).size() : 0;
            p.newEnd = s < newSections ? now.itemsInSection(s).size() : 0;
            if (!isKept(s)) continue;
            const auto& o = old.itemsInSection(s);
            const auto& n = now.itemsInSection(s);
            while (p.oldBegin < p.oldEnd && p.newBegin < p.newEnd && o[p.oldBegin] == n[p.newBegin]) {
                ++p.oldBegin;
                ++p.newBegin;
            }
            while (p.oldEnd > p.oldBegin && p.newEnd > p.newBegin && o[p.oldEnd - 1] == n[p.newEnd - 1]) {
                --p.oldEnd;
                --p.newEnd;
            }
        }

        // The changed items, by item, with their places.
        std::unordered_map<Item, IndexPath, Hash> before, after;
        for (int s = 0; s < oldSections; ++s) {
            const Part& p = parts[static_cast<std::size_t>(s)];
            const auto& o = old.itemsInSection(s);
            for (std::size_t r = p.oldBegin; r < p.oldEnd; ++r) before.emplace(o[r], IndexPath{s, static_cast<int>(r)});
        }
        for (int s = 0; s < newSections; ++s) {
            const Part& p = parts[static_cast<std::size_t>(s)];
            const auto& n = now.itemsInSection(s);
            for (std::size_t r = p.newBegin; r < p.newEnd; ++r) {
                const bool unique = after.emplace(n[r], IndexPath{s, static_cast<int>(r)}).second;
                // A new item that the old snapshot holds in an unchanged run would now be there twice.
                if (!unique || (!before.contains(n[r]) && current.contains(n[r]))) {
                    throw InternalInconsistency("Fatal: supplied item identifiers are not unique.");
                }
            }
        }

        // Kept items in old order, with their new places; the longest run in unchanged order stays put.
        std::vector<std::pair<IndexPath, IndexPath>> moving;
        std::vector<const Item*> movingItems;
        for (int s = 0; s < oldSections; ++s) {
            const Part& p = parts[static_cast<std::size_t>(s)];
            const auto& o = old.itemsInSection(s);
            for (std::size_t r = p.oldBegin; r < p.oldEnd; ++r) {
                const IndexPath from{s, static_cast<int>(r)};
                auto to = after.find(o[r]);
                if (to == after.end()) {
                    d.leaving.push_back(o[r]);
                    if (isKept(s)) d.deleted.push_back(from);
                } else {
                    moving.push_back({from, to->second});
                    movingItems.push_back(&o[r]);
                }
            }
        }
        for (const auto& [item, to] : after) {
            if (before.contains(item)) continue;
            d.arriving.push_back(item);
            if (isKept(to.section)) d.inserted.push_back(to);
        }
        const std::unordered_set<std::size_t> stays = longestIncreasingRun(moving);
        std::vector<std::size_t> staying;
        for (std::size_t i = 0; i < moving.size(); ++i) {
            const auto& [from, to] = moving[i];
            if (isKept(from.section) && isKept(to.section) && stays.contains(i)) {
                staying.push_back(i);
                continue;
            }
            if (isKept(from.section)) d.deleted.push_back(from);
            if (isKept(to.section)) d.inserted.push_back(to);
        }

        // Marked items that stay where they were: a reload names the old row, a reconfigure the new one.
        const auto& reloads = now.reloadedItemIdentifiers();
        const auto& reconfigures = now.reconfiguredItemIdentifiers();
        if (reloads.empty() && reconfigures.empty()) return d;
        auto mark = [&](const Item& item, const IndexPath& from, const IndexPath& to) {
            if (reloads.contains(item)) d.reloaded.push_back(from);
            else if (reconfigures.contains(item)) d.reconfigured.push_back(to);
        };
        for (std::size_t i : staying) mark(*movingItems[i], moving[i].first, moving[i].second);
        // The others lie in unchanged runs; look for them only while some are still unplaced.
        std::size_t unplaced = 0;
        for (const Item& item : reloads) unplaced += !after.contains(item);
        for (const Item& item : reconfigures) unplaced += !after.contains(item) && !reloads.contains(item);
        for (int s = 0; s < common && unplaced > 0; ++s) {
            if (!isKept(s)) continue;
            const Part& p = parts[static_cast<std::size_t>(s)];
            const auto& n = now.itemsInSection(s);
            auto visit = [&](std::size_t newRow, std::size_t oldRow) {
                const Item& item = n[newRow];
                if (!reloads.contains(item) && !reconfigures.contains(item)) return;
                --unplaced;
                mark(item, IndexPath{s, static_cast<int>(oldRow)}, IndexPath{s, static_cast<int>(newRow)});
            };
            for (std::size_t r = 0; r < p.newBegin && unplaced > 0; ++r) visit(r, r);
            for (std::size_t r = p.newEnd; r < n.size() && unplaced > 0; ++r) visit(r, r - p.newEnd + p.oldEnd);
        }
        return d;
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
    // Every item of `snapshot_`.
    std::unordered_set<Item, Hash> items_;
    bool loaded_ = false;
};

}  // namespace ui
