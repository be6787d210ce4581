#include "App/Capture/EntryStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include "App/Model/StringMatching.h"
#include "App/Model/Text.h"

namespace tarn {

// Versions replaced or removed between two reads. A read hands out the epoch that was current and starts a new
// one; each epoch keeps the next alive, so a reader's epoch keeps every version retired since its read.
struct EntryStore::Epoch {
    std::vector<Stored> retired;
    std::shared_ptr<Epoch> next;

    Epoch() = default;
    Epoch(const Epoch&) = delete;
    Epoch& operator=(const Epoch&) = delete;
    // Releases the chain one link at a time, so that a long chain cannot exhaust the stack.
    ~Epoch() {
        std::shared_ptr<Epoch> link = std::move(next);
        while (link && link.use_count() == 1) link = std::move(link->next);
    }
};

EntryStore::EntryStore(const EntryMap& entries, Filter filter, const std::vector<Rewrite>& rewrites,
                       std::vector<Column::SortOrder> sortOrders)
    : filter_(std::move(filter)), sortOrders_(std::move(sortOrders)), epoch_(std::make_shared<Epoch>()) {
    // The project's entries themselves: they are never changed in place, so the store shares them.
    entries_.reserve(entries.size());
    for (const auto& [uuid, entry] : entries.storage()) {
        counter_ = std::max(counter_, entry->number);
        entries_.emplace(uuid, entry);
    }
    refilter();
    setRewrites(rewrites);
    // Sorted where the store is made (an opening project's is made off the main queue, beside the rest of the
    // reading) rather than at the first read of its rows, which the table waits on.
    sortIfNeeded();
}

EntryStore::~EntryStore() {
    // Readers may still hold rows: the versions go to the epoch they keep.
    for (auto& [uuid, stored] : entries_) retire(std::move(stored));
}

bool EntryStore::accepts(const Rewrite::Match& match, const HTTP::Target& target, const HTTP::Request& request) {
    return match.matches(target.isSSL, request.method, request.uri, request.headers);
}

bool EntryStore::passes(const Entry& entry) const {
    std::vector<const Entry*> one{&entry};
    keepPassing(one, filter_);
    return !one.empty();
}

bool EntryStore::less(const Entry& a, const Entry& b) const {
    for (const auto& sortOrder : sortOrders_)
        if (const auto decided = Entry::areInIncreasingOrder(a, b, sortOrder)) return *decided;
    if (a.number != b.number) return a.number < b.number;
    return a.uuid < b.uuid;
}

void EntryStore::retire(Stored entry) {
    // Nobody can reach the current epoch but the store: no reader has seen this version since its last read.
    if (epoch_.use_count() == 1) return;
    epoch_->retired.push_back(std::move(entry));
}

Entry EntryStore::addRequest(const foundation::UUID& uuid, const HTTP::Target& target, HTTP::Request request,
                             const HTTP::Metrics& metrics) {
    return *record(uuid, target, std::move(request), metrics);
}

std::shared_ptr<const Entry> EntryStore::record(const foundation::UUID& uuid, const HTTP::Target& target,
                                                HTTP::Request&& request, const HTTP::Metrics& metrics) {
    const auto slot = newSlot(uuid);
    return insertNew(slot, HTTP::Transaction{std::move(request), std::nullopt, target, metrics});
}

std::shared_ptr<const Entry> EntryStore::recordCompleted(const foundation::UUID& uuid, const HTTP::Target& target,
                                                         HTTP::Request&& request, HTTP::Response&& response,
                                                         const HTTP::Metrics& metrics) {
    const auto slot = newSlot(uuid);
    return insertNew(slot, HTTP::Transaction{std::move(request), std::move(response), target, metrics});
}

// One look in the map for a new entry: its empty slot, made before any message is taken.
EntryStore::Entries::iterator EntryStore::newSlot(const foundation::UUID& uuid) {
    const auto [slot, isNew] = entries_.try_emplace(uuid);
    if (!isNew) throw OutOfOrder();
    return slot;
}

const EntryStore::Stored& EntryStore::insertNew(Entries::iterator slot, HTTP::Transaction transaction) {
    Stored& stored = slot->second;
    try {
        stored = makeEntry(slot->first, std::move(transaction));
    } catch (...) {
        entries_.erase(slot);
        throw;
    }
    if (passes(*stored)) rows_.push_back({slot->first, stored.get()});
    boundUnsortedRows();
    return stored;
}

EntryStore::Stored EntryStore::makeEntry(const foundation::UUID& uuid, HTTP::Transaction transaction) {
    ++counter_;
    Entry entry;
    entry.uuid = uuid;
    entry.number = counter_;
    for (const auto& rewrite : enabledRewrites_) {
        if (accepts(rewrite.match, transaction.target, transaction.request)) {
            entry.flag = rewrite.flag;
            break;
        }
    }
    entry.transaction = std::move(transaction);
    return std::make_shared<const Entry>(std::move(entry));
}

void EntryStore::boundUnsortedRows() {
    // A row not yet in display order is looked for one by one (a response finds its request's row): without a
    // reader (a capture with no window), the unsorted rows would grow with the history and each look with them.
    // Merged once they pass a bound, they cost a short look each, and the merges a few row moves per entry.
    const std::size_t bound = std::max<std::size_t>(1024, sortedCount_ / 256);
    if (rows_.size() - sortedCount_ > bound) sortIfNeeded();
}

std::vector<EntryStore::Row>::iterator EntryStore::findRow(const Entry& stored) {
    const auto sortedEnd = rows_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    // The display order is total, so a sorted row is exactly where its version sorts.
    auto found = std::lower_bound(rows_.begin(), sortedEnd, stored,
                                  [this](const Row& row, const Entry& e) { return less(*row.entry, e); });
    if (found != sortedEnd && found->entry == &stored) return found;
    found = std::find_if(sortedEnd, rows_.end(), [&](const Row& row) { return row.entry == &stored; });
    return found;
}

const Entry& EntryStore::replace(Stored& slot, Entry changed) {
    Stored previous = std::move(slot);
    slot = std::make_shared<const Entry>(std::move(changed));
    const Entry& current = *slot;
    auto row = findRow(*previous);
    const bool listed = row != rows_.end();
    const bool inSortedPart = listed && static_cast<std::size_t>(row - rows_.begin()) < sortedCount_;
    if (listed && passes(current)) {
        row->entry = &current;
        const bool fits = !inSortedPart ||
                          ((row == rows_.begin() || !less(current, *(row - 1)->entry)) &&
                           (row + 1 == rows_.begin() + static_cast<std::ptrdiff_t>(sortedCount_) ||
                            !less(*(row + 1)->entry, current)));
        if (!fits) {
            // Out of place now: it joins the unsorted rows and is merged again at the next read.
            const Row moved = *row;
            rows_.erase(row);
            --sortedCount_;
            rows_.push_back(moved);
        }
    } else if (listed) {
        rows_.erase(row);
        if (inSortedPart) --sortedCount_;
    } else if (passes(current)) {
        rows_.push_back({current.uuid, &current});
    }
    retire(std::move(previous));
    boundUnsortedRows();
    return current;
}

std::optional<Entry> EntryStore::update(const foundation::UUID& uuid, HTTP::Response response,
                                        const HTTP::Metrics& metrics) {
    auto stored = complete(uuid, std::move(response), metrics);
    if (!stored) return std::nullopt;
    return *stored;
}

std::shared_ptr<const Entry> EntryStore::complete(const foundation::UUID& uuid, HTTP::Response&& response,
                                                  const HTTP::Metrics& metrics) {
    auto found = entries_.find(uuid);
    if (found == entries_.end()) return nullptr;
    Entry changed = *found->second;
    changed.transaction.response = std::move(response);
    changed.transaction.metrics = metrics;
    replace(found->second, std::move(changed));
    return found->second;
}

void EntryStore::refilter() {
    std::vector<const Entry*> kept;
    kept.reserve(entries_.size());
    for (const auto& [uuid, stored] : entries_) kept.push_back(stored.get());
    keepPassing(kept, filter_);
    rows_.clear();
    rows_.reserve(kept.size());
    for (const Entry* entry : kept) rows_.push_back({entry->uuid, entry});
    sortedCount_ = 0;
}

void EntryStore::setFilter(Filter filter) {
    filter_ = std::move(filter);
    refilter();
}

void EntryStore::setSortOrders(std::vector<Column::SortOrder> sortOrders) {
    sortOrders_ = std::move(sortOrders);
    sortedCount_ = 0;
}

void EntryStore::setRewrites(const std::vector<Rewrite>& rewrites) {
    enabledRewrites_.clear();
    for (const auto& rewrite : rewrites)
        if (rewrite.isEnabled) enabledRewrites_.push_back(rewrite);
}

std::vector<Entry> EntryStore::setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids) {
    std::size_t alreadyFlagged = 0;
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found != entries_.end() && found->second->flag == flag) ++alreadyFlagged;
    }
    const std::optional<Flag> newFlag = alreadyFlagged == uuids.size() ? std::nullopt : flag;
    std::vector<Entry> changed;
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found == entries_.end()) continue;
        Entry entry = *found->second;
        entry.flag = newFlag;
        changed.push_back(replace(found->second, std::move(entry)));
    }
    refilter();
    return changed;
}

std::vector<Entry> EntryStore::setNotes(const std::string& notes, const std::vector<foundation::UUID>& uuids) {
    std::vector<Entry> changed;
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found == entries_.end()) continue;
        Entry entry = *found->second;
        if (notes.empty()) entry.notes.reset();
        else entry.notes = notes;
        changed.push_back(replace(found->second, std::move(entry)));
    }
    refilter();
    return changed;
}

void EntryStore::removeEntries(const std::vector<foundation::UUID>& uuids) {
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found == entries_.end()) continue;
        auto row = findRow(*found->second);
        if (row != rows_.end()) {
            if (static_cast<std::size_t>(row - rows_.begin()) < sortedCount_) --sortedCount_;
            rows_.erase(row);
        }
        retire(std::move(found->second));
        entries_.erase(found);
    }
}

void EntryStore::clear() {
    for (auto& [uuid, stored] : entries_) retire(std::move(stored));
    entries_.clear();
    rows_.clear();
    sortedCount_ = 0;
}

// The same order as `less`, with every row's keys read once: a sort compares each row many times, and
// reading the entries is what costs.
void EntryStore::sortRows(std::vector<Row>::iterator first, std::vector<Row>::iterator last) const {
    const auto count = static_cast<std::size_t>(last - first);
    const std::size_t orders = sortOrders_.size();
    // A key of its own: a number, or a text; an ASCII text held in its folded form, which compares byte by
    // byte with another.
    struct OwnedKey {
        enum class Kind { integer, real, text, foldedText };
        Kind kind = Kind::integer;
        std::int64_t integer = 0;
        double real = 0;
        std::string text;
    };
    std::vector<OwnedKey> keys(count * orders);
    std::vector<std::int64_t> numbers(count);
    std::vector<std::optional<RowColumn>> columns;
    for (const auto& sortOrder : sortOrders_) columns.push_back(rowColumn(sortOrder.kind));
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& entry = *first[static_cast<std::ptrdiff_t>(i)].entry;
        numbers[i] = entry.number;
        for (std::size_t j = 0; j < orders; ++j) {
            if (!columns[j]) continue;
            OwnedKey& owned = keys[i * orders + j];
            const Entry::SortKey key = entry.sortKey(*columns[j]);
            if (const auto* text = std::get_if<std::string_view>(&key)) {
                // Addresses compare by their numbers, letter case counting: they are kept as they are.
                auto folded = *columns[j] == RowColumn::remoteAddress ? std::nullopt : caseInsensitiveASCIIKey(*text);
                owned.kind = folded ? OwnedKey::Kind::foldedText : OwnedKey::Kind::text;
                owned.text = folded ? std::move(*folded) : std::string(*text);
            } else if (const auto* integer = std::get_if<std::int64_t>(&key)) {
                owned.integer = *integer;
            } else {
                owned.kind = OwnedKey::Kind::real;
                owned.real = std::get<double>(key);
            }
        }
    }
    auto view = [](const OwnedKey& key) -> Entry::SortKey {
        switch (key.kind) {
            case OwnedKey::Kind::integer: return key.integer;
            case OwnedKey::Kind::real: return key.real;
            case OwnedKey::Kind::text:
            case OwnedKey::Kind::foldedText: return std::string_view(key.text);
        }
        return key.integer;
    };
    auto compare = [&](const OwnedKey& a, const OwnedKey& b, RowColumn column) -> std::weak_ordering {
        if (a.kind == OwnedKey::Kind::foldedText && b.kind == OwnedKey::Kind::foldedText) return a.text.compare(b.text) <=> 0;
        return Entry::compareSortKeys(view(a), view(b), column);
    };
    std::vector<std::uint32_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        for (std::size_t j = 0; j < orders; ++j) {
            if (!columns[j]) continue;
            const auto compared = compare(keys[a * orders + j], keys[b * orders + j], *columns[j]);
            if (compared == std::weak_ordering::equivalent) continue;
            return sortOrders_[j].order == Column::SortOrder::Order::ascending ? compared < 0 : compared > 0;
        }
        if (numbers[a] != numbers[b]) return numbers[a] < numbers[b];
        return first[a].uuid < first[b].uuid;
    });
    std::vector<Row> sorted;
    sorted.reserve(count);
    for (std::uint32_t i : order) sorted.push_back(first[i]);
    std::copy(sorted.begin(), sorted.end(), first);
}

void EntryStore::sortIfNeeded() {
    if (sortedCount_ == rows_.size()) return;
    const auto sortedEnd = rows_.begin() + static_cast<std::ptrdiff_t>(sortedCount_);
    auto byDisplayOrder = [this](const Row& a, const Row& b) { return less(*a.entry, *b.entry); };
    sortRows(sortedEnd, rows_.end());
    const std::size_t added = rows_.size() - sortedCount_;
    if (added * static_cast<std::size_t>(std::bit_width(sortedCount_)) >= sortedCount_) {
        std::inplace_merge(rows_.begin(), sortedEnd, rows_.end(), byDisplayOrder);
    } else {
        // A few rows into many: find each one's place (every comparison reads two entries), then move the
        // sorted rows in blocks without comparing them.
        const std::vector<Row> tail(sortedEnd, rows_.end());
        std::vector<std::size_t> places(added);
        for (std::size_t i = 0; i < added; ++i) {
            places[i] = static_cast<std::size_t>(std::upper_bound(rows_.begin(), sortedEnd, tail[i], byDisplayOrder) -
                                                 rows_.begin());
        }
        std::size_t blockEnd = sortedCount_;
        auto write = rows_.end();
        for (std::size_t i = added; i-- > 0;) {
            const auto blockBegin = rows_.begin() + static_cast<std::ptrdiff_t>(places[i]);
            write = std::move_backward(blockBegin, rows_.begin() + static_cast<std::ptrdiff_t>(blockEnd), write);
            *--write = tail[i];
            blockEnd = places[i];
        }
    }
    sortedCount_ = rows_.size();
}

std::vector<Entry> EntryStore::sortedEntries() {
    sortIfNeeded();
    std::vector<Entry> entries;
    entries.reserve(rows_.size());
    for (const Row& row : rows_) entries.push_back(*row.entry);
    return entries;
}

EntryStore::Rows EntryStore::sortedRows() {
    sortIfNeeded();
    // The reader keeps the epoch that was current; versions retired from now on go to the next one.
    std::shared_ptr<Epoch> read = std::move(epoch_);
    epoch_ = std::make_shared<Epoch>();
    read->next = epoch_;
    return Rows{rows_, std::move(read)};
}

std::optional<std::size_t> EntryStore::index(const foundation::UUID& uuid) {
    auto found = entries_.find(uuid);
    if (found == entries_.end()) return std::nullopt;
    sortIfNeeded();
    auto row = findRow(*found->second);
    if (row == rows_.end()) return std::nullopt;
    return static_cast<std::size_t>(row - rows_.begin());
}

std::optional<Entry> EntryStore::entry(std::int64_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
    sortIfNeeded();
    return *rows_[static_cast<std::size_t>(row)].entry;
}

std::optional<Entry> EntryStore::entry(const foundation::UUID& uuid) const {
    auto found = entries_.find(uuid);
    if (found == entries_.end()) return std::nullopt;
    return *found->second;
}

std::optional<Entry> EntryStore::nearestEntry(foundation::Date date) const {
    const Entry* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [uuid, stored] : entries_) {
        const auto start = stored->transaction.metrics.requestStartDate;
        // Without a start date an entry lies at the most distant past.
        const double distance = start ? std::fabs(start->timeIntervalSinceReferenceDate - date.timeIntervalSinceReferenceDate)
                                      : std::numeric_limits<double>::max();
        // Equally near entries: the first recorded.
        if (!nearest || distance < best || (distance == best && stored->number < nearest->number)) {
            nearest = stored.get();
            best = distance;
        }
    }
    if (!nearest) return std::nullopt;
    return *nearest;
}

std::set<std::string> EntryStore::hosts() const {
    std::set<std::string> hosts;
    for (const auto& [uuid, stored] : entries_) hosts.insert(stored->transaction.target.host);
    return hosts;
}

}  // namespace tarn
