#pragma once
// The recorded HTTP entries of one open document, and the rows of its history: the entries that pass the
// filter, sorted lazily by the sort orders. Entries are numbered from the highest stored number on; a new
// entry takes the flag of the first enabled rule that matches its request. Used inside an Actor.

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "App/Capture/OrderedMap.h"
#include "App/Model/Entry.h"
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

    EntryStore(UUIDMap<Entry> entries, Filter filter, const std::vector<Rewrite>& rewrites,
               std::vector<Column::SortOrder> sortOrders);
    // The rows point into the entries: a copy would point into the original's.
    EntryStore(const EntryStore&) = delete;
    EntryStore& operator=(const EntryStore&) = delete;
    EntryStore(EntryStore&&) = default;
    EntryStore& operator=(EntryStore&&) = default;

    // Throws OutOfOrder, changing nothing, when the UUID is already stored.
    Entry addRequest(const foundation::UUID& uuid, const HTTP::Target& target, HTTP::Request request,
                     const HTTP::Metrics& metrics);
    std::optional<Entry> update(const foundation::UUID& uuid, HTTP::Response response, const HTTP::Metrics& metrics);
    void updateFiltered(const Entry& entry);
    void refilter();
    void setFilter(Filter filter);
    void setSortOrders(std::vector<Column::SortOrder> sortOrders);
    void setRewrites(const std::vector<Rewrite>& rewrites);
    void setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids);
    void setNotes(const std::string& notes, const std::vector<foundation::UUID>& uuids);
    void removeEntries(const std::vector<foundation::UUID>& uuids);
    void clear();

    std::vector<Entry> sortedEntries();
    std::optional<std::size_t> index(const foundation::UUID& uuid);
    std::optional<Entry> entry(std::int64_t row);
    std::optional<Entry> entry(const foundation::UUID& uuid) const;
    std::optional<Entry> nearestEntry(foundation::Date date) const;
    std::set<std::string> hosts() const;
    const UUIDMap<Entry>& entries() const { return entries_; }
    std::int64_t counter() const { return counter_; }

    // Whether the rule's match accepts a request to the target.
    static bool accepts(const Rewrite::Match& match, const HTTP::Target& target, const HTTP::Request& request);

private:
    void sortIfNeeded();

    std::int64_t counter_ = 0;
    UUIDMap<Entry> entries_;
    // The rows: entries of `entries_` (whose nodes never move), in row order once sorted.
    OrderedMap<foundation::UUID, const Entry*> filteredEntries_;
    bool needsSort_ = true;
    Filter filter_;
    std::vector<Column::SortOrder> sortOrders_;
    std::vector<Rewrite> enabledRewrites_;
};

}  // namespace tarn
