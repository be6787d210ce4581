#pragma once
// Snapshots and the diffable data source of table views. Rows are identified by their item identifiers (equal
// and hashed as the item type says); applying a snapshot turns the difference into one batch of row updates:
// deletions, insertions, items that changed place (moved as a delete and an insert), reloads (a fresh cell) and
// reconfigures (the row's own cell handed back to the cell provider). Sections are identified by their own
// identifiers: a section whose identifier changed in place is reloaded whole.
//
// A difference costs the changed part of each section: the runs of items at a section's head and tail that are
// the same in both snapshots are compared in order and not diffed, and the data source keeps the hashes of its
// items, so that a batch of new rows at either end of a long list costs little more than the new rows. A
// difference over most of a long list is applied as a reload.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
        target.items.insert(target.items.end(), items.begin(), items.end());
    }
    // The same, taking the items over: a long list goes into an empty section without a copy.
    void appendItems(std::vector<Item>&& items, std::optional<Section> section = std::nullopt) {
        if (sections_.empty()) throw InternalInconsistency("There are currently no sections in the data source");
        auto& target = section ? sectionNamed(*section) : sections_.back();
        if (target.items.empty()) target.items = std::move(items);
        else target.items.insert(target.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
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

// Whether two items that are the same row also show the same values. Items that can tell (a
// `sameContent(const Item&)` member) are drawn again when a snapshot brings the same row with other values, so
// that a row on screen always shows its item as the last snapshot holds it; others are taken to be unchanged.
template <class Item>
bool sameItemContent(const Item& a, const Item& b) {
    if constexpr (requires { { a.sameContent(b) } -> std::convertible_to<bool>; }) return a.sameContent(b);
    else return true;
}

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
    // Takes each snapshot that a newer one replaced, to release it; without it the snapshot is released at
    // once. Items that are costly to release (a long list of shared pointers) can be handed to another queue.
    std::function<void(Snapshot&&)> releasingSnapshot;

    // Throws InternalInconsistency when the snapshot holds an item twice.
    void apply(Snapshot snapshot, bool animatingDifferences = true, std::function<void()> completion = {}) {
        (void)animatingDifferences;
        TableView* table = tableView_.get();
        if (!table || !loaded_) {
            applySnapshotUsingReloadData(std::move(snapshot), std::move(completion));
            return;
        }
        const Layout layout = lay(snapshot_, snapshot);
        // A difference that touches many rows (a new filter or order over a long list) costs more to diff than
        // to draw: the table reloads, keeping the selection of the rows that stay. Rows that only came (or only
        // went) cost what they are, not what the list is, unless they are most of it.
        const std::size_t bound = layout.onlyArrivingOrLeaving
                                      ? std::max<std::size_t>(wholesaleChange, static_cast<std::size_t>(snapshot.numberOfItems()) / 4)
                                      : wholesaleChange;
        if (layout.changed > bound) {
            applyWholesale(*table, std::move(snapshot));
            if (completion) completion();
            return;
        }
        Difference difference = describeDifference(snapshot_, snapshot, hashes_, layout);
        updateHashes(difference);
        release(std::exchange(snapshot_, std::move(snapshot)));
        table->performBatchUpdates([&] { difference.applyTo(*table); });
        snapshot_.clearMarks();
        redrawChangedRows(*table);
        if (completion) completion();
    }
    // Differences touching more rows than this are applied as a reload.
    static constexpr std::size_t wholesaleChange = 2000;

    // The updates `apply` hands the table to turn one snapshot into another (when it does not reload). With
    // `wholeSections`, every item of a kept section is diffed, not only the part between the runs that are the
    // same at its head and tail: the same updates, at the cost of the whole list. Throws as `apply` does.
    struct Updates {
        std::vector<int> insertedSections, deletedSections, reloadedSections;
        std::vector<IndexPath> deleted, inserted, reloaded, reconfigured;
    };
    static Updates updatesBetween(const Snapshot& old, const Snapshot& now, bool wholeSections = false) {
        Difference d = describeDifference(old, now, Hashes{uniqueHashes(old), {}}, lay(old, now, !wholeSections));
        return {std::move(d.insertedSections), std::move(d.deletedSections), std::move(d.reloadedSections),
                std::move(d.deleted),          std::move(d.inserted),        std::move(d.reloaded),
                std::move(d.reconfigured)};
    }

    void applySnapshotUsingReloadData(Snapshot snapshot, std::function<void()> completion = {}) {
        hashes_ = Hashes{uniqueHashes(snapshot), {}};
        release(std::exchange(snapshot_, std::move(snapshot)));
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
        auto cell = cellProvider_(tableView, indexPath, *item);
        if constexpr (requires(const Item& i) { i.sameContent(i); }) {
            if (cell) {
                if (drawn_.size() > 4096) drawn_.clear();
                drawn_.insert_or_assign(cell.get(), *item);
            }
        }
        return cell;
    }
    // Items are named by their hash (cut to 53 bits), and found again by it; nothing is kept for that, so an
    // item that went is not held alive by having been drawn.
    std::optional<std::uint64_t> itemKeyForRowAt(TableView&, const IndexPath& indexPath) override {
        auto item = snapshot_.itemAt(indexPath);
        if (!item) return std::nullopt;
        return keyOf(*item);
    }
    std::optional<IndexPath> indexPathForItemKey(TableView&, std::uint64_t key) override {
        for (int s = 0; s < snapshot_.numberOfSections(); ++s) {
            const auto& items = snapshot_.itemsInSection(s);
            for (std::size_t r = 0; r < items.size(); ++r) {
                if (keyOf(items[r]) == key) return IndexPath{s, static_cast<int>(r)};
            }
        }
        return std::nullopt;
    }

private:
    void release(Snapshot&& replaced) {
        if (releasingSnapshot) releasingSnapshot(std::move(replaced));
    }
    static std::uint64_t keyOf(const Item& item) {
        return static_cast<std::uint64_t>(Hash{}(item)) & ((std::uint64_t{1} << 53) - 1);
    }
    // The rows on screen whose cells show other values than the snapshot's items: drawn again in place.
    void redrawChangedRows(TableView& table) {
        if constexpr (requires(const Item& i) { i.sameContent(i); }) {
            std::vector<IndexPath> changed;
            for (const IndexPath& indexPath : table.indexPathsForVisibleRows()) {
                TableViewCell* cell = table.cellForRowAt(indexPath);
                auto item = snapshot_.itemAt(indexPath);
                auto found = cell ? drawn_.find(cell) : drawn_.end();
                if (item && found != drawn_.end() && !sameItemContent(found->second, *item)) changed.push_back(indexPath);
            }
            if (!changed.empty()) table.performBatchUpdates([&] { table.reconfigureRows(changed); });
        } else {
            (void)table;
        }
    }
    // The hashes of a snapshot's items, sorted: most in one long run, those of the items that came since in a
    // short run of their own, merged into the long one when it grows. An item that comes moves the short run,
    // not half the long one.
    struct Hashes {
        std::vector<std::size_t> sorted, recent;
        static constexpr std::size_t recentLimit = 4096;

        bool mayHold(std::size_t hash) const {
            return std::binary_search(sorted.begin(), sorted.end(), hash) || std::binary_search(recent.begin(), recent.end(), hash);
        }
        void merge() {
            if (recent.empty()) return;
            const auto middle = static_cast<std::ptrdiff_t>(sorted.size());
            sorted.insert(sorted.end(), recent.begin(), recent.end());
            std::inplace_merge(sorted.begin(), sorted.begin() + middle, sorted.end());
            recent.clear();
        }
    };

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

    // Which sections keep their identifier at their index, and for each the changed part of its items between
    // the unchanged runs at its head and tail (the whole of a section that does not keep its identifier).
    struct Part {
        std::size_t oldBegin = 0, oldEnd = 0, newBegin = 0, newEnd = 0;
    };
    struct Layout {
        std::vector<bool> kept;
        std::vector<Part> parts;
        std::size_t changed = 0;
        // Every section kept, and in each the changed part only in the old snapshot or only in the new one.
        bool onlyArrivingOrLeaving = true;
    };
    static Layout lay(const Snapshot& old, const Snapshot& now, bool trimEnds = true) {
        Layout layout;
        const int oldSections = old.numberOfSections(), newSections = now.numberOfSections();
        const int all = std::max(oldSections, newSections);
        layout.kept.assign(static_cast<std::size_t>(all), false);
        layout.parts.resize(static_cast<std::size_t>(all));
        for (int s = 0; s < all; ++s) {
            const bool kept = s < std::min(oldSections, newSections) && old.sectionIdentifierAt(s) == now.sectionIdentifierAt(s);
            layout.kept[static_cast<std::size_t>(s)] = kept;
            Part& p = layout.parts[static_cast<std::size_t>(s)];
            p.oldEnd = s < oldSections ? old.itemsInSection(s).size() : 0;
            p.newEnd = s < newSections ? now.itemsInSection(s).size() : 0;
            if (kept && trimEnds) {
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
            layout.changed += (p.oldEnd - p.oldBegin) + (p.newEnd - p.newBegin);
            if (!kept || (p.oldEnd > p.oldBegin && p.newEnd > p.newBegin)) layout.onlyArrivingOrLeaving = false;
        }
        return layout;
    }

    // Replaces everything at once; rows that were selected and stay are selected again where they are now.
    void applyWholesale(TableView& table, Snapshot snapshot) {
        std::vector<Item> selected;
        for (const IndexPath& indexPath : table.indexPathsForSelectedRows()) {
            if (auto item = snapshot_.itemAt(indexPath)) selected.push_back(*item);
            // The place is another item's after the reload.
            table.deselectRow(indexPath, false);
        }
        applySnapshotUsingReloadData(std::move(snapshot));
        for (const Item& item : selected)
            if (auto indexPath = snapshot_.indexPathOfItem(item)) table.selectRow(*indexPath, false, TableViewScrollPosition::none);
    }

    // Sections that keep their identifier are diffed row by row in their changed parts; the others are
    // reloaded, inserted or deleted whole. `hashes` are those of the old snapshot's items, to find duplicates.
    static Difference describeDifference(const Snapshot& old, const Snapshot& now, const Hashes& hashes, const Layout& layout) {
        Difference d;
        const int oldSections = old.numberOfSections(), newSections = now.numberOfSections();
        const int common = std::min(oldSections, newSections);
        for (int s = 0; s < common; ++s)
            if (!layout.kept[static_cast<std::size_t>(s)]) d.reloadedSections.push_back(s);
        for (int s = common; s < newSections; ++s) d.insertedSections.push_back(s);
        for (int s = common; s < oldSections; ++s) d.deletedSections.push_back(s);
        auto isKept = [&](int s) { return static_cast<bool>(layout.kept[static_cast<std::size_t>(s)]); };
        const auto& parts = layout.parts;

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
                if (!unique || (!before.contains(n[r]) && heldOutsideChanges(old, layout, hashes, n[r]))) {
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

    // The sorted hashes of a snapshot's items; throws when an item is there twice.
    static std::vector<std::size_t> uniqueHashes(const Snapshot& snapshot) {
        // The hashes alone, sorted by their bits; only items whose hashes meet are compared themselves.
        std::vector<std::size_t> hashes;
        hashes.reserve(static_cast<std::size_t>(snapshot.numberOfItems()));
        for (int s = 0; s < snapshot.numberOfSections(); ++s)
            for (const Item& item : snapshot.itemsInSection(s)) hashes.push_back(Hash{}(item));
        sortHashes(hashes);
        std::vector<std::size_t> met;
        for (std::size_t i = 1; i < hashes.size(); ++i)
            if (hashes[i] == hashes[i - 1] && (met.empty() || met.back() != hashes[i])) met.push_back(hashes[i]);
        if (met.empty()) return hashes;
        std::unordered_map<std::size_t, std::vector<const Item*>> meeting;
        for (int s = 0; s < snapshot.numberOfSections(); ++s)
            for (const Item& item : snapshot.itemsInSection(s)) {
                const std::size_t hash = Hash{}(item);
                if (!std::binary_search(met.begin(), met.end(), hash)) continue;
                auto& others = meeting[hash];
                for (const Item* other : others)
                    if (*other == item) throw InternalInconsistency("Fatal: supplied item identifiers are not unique.");
                others.push_back(&item);
            }
        return hashes;
    }
    // In increasing order, eleven bits at a time: a long list's hashes in a few passes over them.
    static void sortHashes(std::vector<std::size_t>& hashes) {
        if (hashes.size() < 4096) return std::sort(hashes.begin(), hashes.end());
        constexpr unsigned bits = 11;
        constexpr std::size_t radix = std::size_t{1} << bits;
        std::vector<std::size_t> other(hashes.size());
        std::vector<std::size_t> counts(radix);
        for (unsigned shift = 0; shift < 8 * sizeof(std::size_t); shift += bits) {
            std::fill(counts.begin(), counts.end(), 0);
            for (const std::size_t hash : hashes) ++counts[(hash >> shift) & (radix - 1)];
            std::size_t at = 0;
            for (std::size_t& count : counts) at += std::exchange(count, at);
            for (const std::size_t hash : hashes) other[counts[(hash >> shift) & (radix - 1)]++] = hash;
            hashes.swap(other);
        }
    }

    // Whether the old snapshot holds the item in a part that did not change (its hash says when it cannot).
    static bool heldOutsideChanges(const Snapshot& old, const Layout& layout, const Hashes& hashes, const Item& item) {
        if (!hashes.mayHold(Hash{}(item))) return false;
        for (int s = 0; s < old.numberOfSections(); ++s) {
            if (!layout.kept[static_cast<std::size_t>(s)]) continue;
            const Part& p = layout.parts[static_cast<std::size_t>(s)];
            const auto& o = old.itemsInSection(s);
            for (std::size_t r = 0; r < o.size(); ++r) {
                if (r == p.oldBegin) r = p.oldEnd;
                if (r < o.size() && o[r] == item) return true;
            }
        }
        return false;
    }

    // The hashes of the items that left go, those of the items that came join, in place: a few of either move
    // the hashes after the first place they touch, and allocate nothing. Arrivals go into the short run.
    void updateHashes(const Difference& difference) {
        if (difference.leaving.empty() && difference.arriving.empty()) return;
        std::vector<std::size_t> leaving, arriving;
        leaving.reserve(difference.leaving.size());
        arriving.reserve(difference.arriving.size());
        for (const Item& item : difference.leaving) leaving.push_back(Hash{}(item));
        for (const Item& item : difference.arriving) arriving.push_back(Hash{}(item));
        std::sort(leaving.begin(), leaving.end());
        std::sort(arriving.begin(), arriving.end());
        if (!leaving.empty()) {
            hashes_.merge();
            auto& hashes = hashes_.sorted;
            // One hash goes for each item that left; the runs between them close up.
            auto write = std::lower_bound(hashes.begin(), hashes.end(), leaving.front());
            auto read = write;
            for (const std::size_t gone : leaving) {
                const auto next = std::lower_bound(read, hashes.end(), gone);
                write = write == read ? next : std::copy(read, next, write);
                read = next;
                if (read != hashes.end() && *read == gone) ++read;
            }
            write = write == read ? hashes.end() : std::copy(read, hashes.end(), write);
            hashes.erase(write, hashes.end());
        }
        if (!arriving.empty()) {
            // Many at once go straight into the long run.
            auto& hashes = arriving.size() > Hashes::recentLimit ? hashes_.sorted : hashes_.recent;
            // From the back: each new hash goes in after the run of greater ones moved up to make room.
            std::size_t end = hashes.size();
            hashes.resize(end + arriving.size());
            std::size_t out = hashes.size();
            for (std::size_t j = arriving.size(); j-- > 0;) {
                const auto at = static_cast<std::size_t>(
                    std::upper_bound(hashes.begin(), hashes.begin() + static_cast<std::ptrdiff_t>(end), arriving[j]) - hashes.begin());
                std::copy_backward(hashes.begin() + static_cast<std::ptrdiff_t>(at), hashes.begin() + static_cast<std::ptrdiff_t>(end),
                                   hashes.begin() + static_cast<std::ptrdiff_t>(out));
                out -= end - at;
                hashes[--out] = arriving[j];
                end = at;
            }
            if (hashes_.recent.size() > Hashes::recentLimit) hashes_.merge();
        }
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
    // The hashes of every item of `snapshot_`.
    Hashes hashes_;
    // The item each cell was last drawn with, for items that can tell their content apart.
    std::unordered_map<const TableViewCell*, Item> drawn_;
    bool loaded_ = false;
};

}  // namespace ui
