#include "App/Capture/EntryStore.h"

#include <cmath>
#include <limits>

#include "App/Model/StringMatching.h"

namespace tarn {

namespace {

bool passes(const Entry& entry, const Filter& filter) { return !filtered(std::span(&entry, 1), filter).empty(); }

}  // namespace

EntryStore::EntryStore(UUIDMap<Entry> entries, Filter filter, const std::vector<Rewrite>& rewrites,
                       std::vector<Column::SortOrder> sortOrders)
    : entries_(std::move(entries)), filter_(std::move(filter)), sortOrders_(std::move(sortOrders)) {
    for (const auto& [uuid, entry] : entries_) counter_ = std::max(counter_, entry.number);
    refilter();
    setRewrites(rewrites);
}

bool EntryStore::accepts(const Rewrite::Match& match, const HTTP::Target& target, const HTTP::Request& request) {
    switch (match.scheme) {
    case Rewrite::Scheme::any: break;
    case Rewrite::Scheme::http:
        if (target.isSSL) return false;
        break;
    case Rewrite::Scheme::https:
        if (!target.isSSL) return false;
        break;
    }
    if (match.method != Rewrite::Method::any) {
        const auto wanted = title(match.method);
        if (wanted.size() != request.method.size() || !hasCaseInsensitivePrefix(request.method, wanted)) return false;
    }
    if (!matchesWildcard(target.host, match.host)) return false;
    if (match.uri && !hasCaseInsensitivePrefix(request.uri, *match.uri)) return false;
    return true;
}

Entry EntryStore::addRequest(const foundation::UUID& uuid, const HTTP::Target& target, HTTP::Request request,
                             const HTTP::Metrics& metrics) {
    if (entries_.contains(uuid)) throw OutOfOrder();
    ++counter_;
    Entry entry;
    entry.uuid = uuid;
    entry.number = counter_;
    for (const auto& rewrite : enabledRewrites_) {
        if (accepts(rewrite.match, target, request)) {
            entry.flag = rewrite.flag;
            break;
        }
    }
    entry.transaction = HTTP::Transaction{std::move(request), std::nullopt, target, metrics};
    entries_[uuid] = entry;
    updateFiltered(entry);
    return entry;
}

std::optional<Entry> EntryStore::update(const foundation::UUID& uuid, HTTP::Response response,
                                        const HTTP::Metrics& metrics) {
    auto found = entries_.find(uuid);
    if (found == entries_.end()) return std::nullopt;
    found->second.transaction.response = std::move(response);
    found->second.transaction.metrics = metrics;
    updateFiltered(found->second);
    return found->second;
}

void EntryStore::updateFiltered(const Entry& entry) {
    auto stored = entries_.find(entry.uuid);
    if (stored != entries_.end() && passes(stored->second, filter_)) {
        filteredEntries_.set(entry.uuid, &stored->second);
        needsSort_ = true;
    } else {
        filteredEntries_.remove(entry.uuid);
    }
}

void EntryStore::refilter() {
    needsSort_ = true;
    // Every entry passes an empty filter: no need to test them one by one.
    const bool all = filter_.isEmpty() && filter_.activeRules().empty();
    std::vector<OrderedMap<foundation::UUID, const Entry*>::Pair> pairs;
    pairs.reserve(entries_.size());
    for (const auto& [uuid, entry] : entries_)
        if (all || passes(entry, filter_)) pairs.emplace_back(uuid, &entry);
    filteredEntries_.assign(std::move(pairs));
}

void EntryStore::setFilter(Filter filter) {
    filter_ = std::move(filter);
    refilter();
}

void EntryStore::setSortOrders(std::vector<Column::SortOrder> sortOrders) {
    sortOrders_ = std::move(sortOrders);
    needsSort_ = true;
}

void EntryStore::setRewrites(const std::vector<Rewrite>& rewrites) {
    enabledRewrites_.clear();
    for (const auto& rewrite : rewrites)
        if (rewrite.isEnabled) enabledRewrites_.push_back(rewrite);
}

void EntryStore::setFlag(std::optional<Flag> flag, const std::vector<foundation::UUID>& uuids) {
    std::size_t alreadyFlagged = 0;
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found != entries_.end() && found->second.flag == flag) ++alreadyFlagged;
    }
    const std::optional<Flag> newFlag = alreadyFlagged == uuids.size() ? std::nullopt : flag;
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found != entries_.end()) found->second.flag = newFlag;
    }
    refilter();
}

void EntryStore::setNotes(const std::string& notes, const std::vector<foundation::UUID>& uuids) {
    for (const auto& uuid : uuids) {
        auto found = entries_.find(uuid);
        if (found == entries_.end()) continue;
        if (notes.empty()) found->second.notes.reset();
        else found->second.notes = notes;
    }
    refilter();
}

void EntryStore::removeEntries(const std::vector<foundation::UUID>& uuids) {
    filteredEntries_.remove(uuids);
    for (const auto& uuid : uuids) entries_.erase(uuid);
}

void EntryStore::clear() {
    filteredEntries_.clear();
    entries_.clear();
}

void EntryStore::sortIfNeeded() {
    if (!needsSort_) return;
    filteredEntries_.stableSort([this](const Entry* a, const Entry* b) {
        for (const auto& sortOrder : sortOrders_)
            if (const auto decided = Entry::areInIncreasingOrder(*a, *b, sortOrder)) return *decided;
        return false;
    });
    needsSort_ = false;
}

std::vector<Entry> EntryStore::sortedEntries() {
    sortIfNeeded();
    std::vector<Entry> rows;
    rows.reserve(filteredEntries_.size());
    for (const auto& [uuid, entry] : filteredEntries_.pairs()) rows.push_back(*entry);
    return rows;
}

std::optional<std::size_t> EntryStore::index(const foundation::UUID& uuid) {
    sortIfNeeded();
    return filteredEntries_.position(uuid);
}

std::optional<Entry> EntryStore::entry(std::int64_t row) {
    if (row < 0 || static_cast<std::size_t>(row) >= filteredEntries_.size()) return std::nullopt;
    sortIfNeeded();
    return *filteredEntries_.pairs()[static_cast<std::size_t>(row)].second;
}

std::optional<Entry> EntryStore::entry(const foundation::UUID& uuid) const {
    auto found = entries_.find(uuid);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

std::optional<Entry> EntryStore::nearestEntry(foundation::Date date) const {
    std::optional<Entry> nearest;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& [uuid, entry] : entries_) {
        const auto start = entry.transaction.metrics.requestStartDate;
        // Without a start date an entry lies at the most distant past.
        const double distance = start ? std::fabs(start->timeIntervalSinceReferenceDate - date.timeIntervalSinceReferenceDate)
                                      : std::numeric_limits<double>::max();
        if (!nearest || distance < best) {
            nearest = entry;
            best = distance;
        }
    }
    return nearest;
}

std::set<std::string> EntryStore::hosts() const {
    std::set<std::string> hosts;
    for (const auto& [uuid, entry] : entries_) hosts.insert(entry.transaction.target.host);
    return hosts;
}

}  // namespace tarn
