#pragma once
// The recorded HTTP entries of one open document, and the rows of its history: the entries that pass the
// filter, in recording order, sorted by the sort orders (entries that tie on every order keep their recording
// order). Entries are numbered from the highest stored number on; a new entry takes the flag of the first
// enabled rule that matches its request. Used inside an Actor.
//
// Stored entries are never changed in place: a change stores a new version. That lets the history read its
// rows without copying the entries: a read hands out the entries as they are, and versions replaced or removed
// afterwards stay readable for as long as the reader keeps the read's `keepAlive`. New rows are merged into
// the sorted rows when they are read, so a batch of new entries costs about the batch, not the history.

#include <unordered_map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/Model/Entry.h"
#include "App/Model/EntryMap.h"
#include "App/Model/UUIDMap.h"
#include "App/Rules/Column.h"
#include "App/Rules/Filter.h"
#include "App/Rules/Rewrite.h"

namespace tarn {

class EntryStore {
public:
    class OutOfOrder : public std::runtime_error {
    public:
        OutOfOrder() : std::runtime_error("HTTP messages arrived out of order.") {}
    };

    // One row as read: the entry's identity and the entry as the store held it at the read.
    struct Row {
        foundation::UUID uuid;
        const Entry* entry = nullptr;
        // The same row whatever version of the entry it holds.
        friend bool operator==(const Row& a, const Row& b) { return a.uuid == b.uuid; }
        // Whether it holds the same version of the entry (a flag or notes set since is another version).
        bool sameContent(const Row& other) const { return entry == other.entry; }
    };
    // The rows of one read; their entries stay valid while `keepAlive` (or a copy of it) is held.
    struct Rows {
        std::vector<Row> rows;
        std::shared_ptr<const void> keepAlive;
    };

    EntryStore(const EntryMap& entries, Filter filter, const std::vector<Rewrite>& rewrites,
               std::vector<Column::SortOrder> sortOrders);
    ~EntryStore();
    // Moved whole (a store built off the main queue): its rows keep pointing at the same stored entries.
    EntryStore(EntryStore&&) noexcept = default;
    EntryStore(const EntryStore&) = delete;
    EntryStore& operator=(const EntryStore&) = delete;

    // Throws OutOfOrder, changing nothing, when the UUID is already stored.
    Entry addRequest(const foundation::UUID& uuid, const HTTP::Target& target, HTTP::Request request,
                     const HTTP::Metrics& metrics);
    std::optional<Entry> update(const foundation::UUID& uuid, HTTP::Response response, const HTTP::Metrics& metrics);
    // The same two, answering the stored version itself, which the project's history can share as it is: the
    // intake copies no entry. The message is taken only when it is stored; otherwise it is left as it was.
    std::shared_ptr<const Entry> record(const foundation::UUID& uuid, const HTTP::Target& target, HTTP::Request&& request,
                                        const HTTP::Metrics& metrics);
    std::shared_ptr<const Entry> complete(const foundation::UUID& uuid, HTTP::Response&& response,
                                          const HTTP::Metrics& metrics);
    // A request whose response came with it: stored at once as `record` then `complete` would leave it (the
    // response's metrics), without the request-only version in between. Throws OutOfOrder, changing nothing and
    // taking neither message, when the UUID is already stored.
    std::shared_ptr<const Entry> recordCompleted(const foundation::UUID& uuid, const HTTP::Target& target,
                                                 HTTP::Request&& request, HTTP::Response&& response,
                                                 const HTTP::Metrics& metrics);
    void refilter();
    void setFilter(Filter filter);
    void setSortOrders(std::vector<Column::SortOrder> sortOrders);
    void setRewrites(const std::vector<Rewrite>& rewrites);
    // Sets the flag on all the entries, or clears it when every one of them already has it; returns the
    // entries as stored now.
    std::vector<Entry> setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids);
    // An empty text removes the notes.
    std::vector<Entry> setNotes(const std::string& notes, const std::vector<foundation::UUID>& uuids);
    void removeEntries(const std::vector<foundation::UUID>& uuids);
    // Removes every entry; the numbering goes on from `counter`.
    void clear();

    std::vector<Entry> sortedEntries();
    Rows sortedRows();
    std::optional<std::size_t> index(const foundation::UUID& uuid);
    std::optional<Entry> entry(std::int64_t row);
    std::optional<Entry> entry(const foundation::UUID& uuid) const;
    std::optional<Entry> nearestEntry(foundation::Date date) const;
    std::set<std::string> hosts() const;
    // All stored entries, whatever the filter.
    std::size_t count() const { return entries_.size(); }
    std::int64_t counter() const { return counter_; }
    const Filter& filter() const { return filter_; }

    // Whether the rule's match accepts a request to the target.
    static bool accepts(const Rewrite::Match& match, const HTTP::Target& target, const HTTP::Request& request);

private:
    struct Epoch;
    // Shared with the project's history where it holds the same version (an open project's entries are not copied).
    using Stored = std::shared_ptr<const Entry>;

    bool passes(const Entry& entry) const;
    // The display order: the sort orders, then the recording order.
    bool less(const Entry& a, const Entry& b) const;
    void sortIfNeeded();
    // Merges the unsorted rows into the sorted ones once there are more than a few of them.
    void boundUnsortedRows();
    void sortRows(std::vector<Row>::iterator first, std::vector<Row>::iterator last) const;
    // Where the row of a stored version is, or the end when it is not listed.
    std::vector<Row>::iterator findRow(const Entry& stored);
    // Stores a new version of an entry and updates its row.
    const Entry& replace(Stored& slot, Entry changed);
    using Entries = std::unordered_map<foundation::UUID, Stored>;
    // The empty slot of a new entry; OutOfOrder when the UUID is already stored.
    Entries::iterator newSlot(const foundation::UUID& uuid);
    // A new entry under the next number, flagged by the first rewrite whose match takes its request, in its
    // slot (given up again when the entry cannot be made).
    const Stored& insertNew(Entries::iterator slot, HTTP::Transaction transaction);
    Stored makeEntry(const foundation::UUID& uuid, HTTP::Transaction transaction);
    void retire(Stored entry);

    std::int64_t counter_ = 0;
    Entries entries_;
    // The listed entries: [0, sortedCount_) in display order, the rest in the order they were listed.
    std::vector<Row> rows_;
    std::size_t sortedCount_ = 0;
    Filter filter_;
    std::vector<Column::SortOrder> sortOrders_;
    std::vector<Rewrite> enabledRewrites_;
    std::shared_ptr<Epoch> epoch_;
};

}  // namespace tarn

template <> struct std::hash<tarn::EntryStore::Row> {
    std::size_t operator()(const tarn::EntryStore::Row& row) const noexcept { return std::hash<foundation::UUID>{}(row.uuid); }
};
