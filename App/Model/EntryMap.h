#pragma once
// A project's history: its entries by UUID, each held immutably and shared. A copy of the map copies pointers,
// and changing an entry puts a new one in its place, so whoever holds an entry (a save writing the project on
// its own thread) keeps it as it was, without a lock and without copying it.
//
// The map also keeps which entries changed since the changes were last taken, so that a save's copy of the
// history follows the map by what changed (`takeChanges`) instead of copying all of it each time.
//
// Read it as a std::map<UUID, Entry>: iterating gives pairs of references (uuid, entry), which stay valid while
// the entry is in the map unchanged. It stores and encodes as UUIDMap<Entry>.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "App/Model/Entry.h"
#include "App/Model/UUIDMap.h"

namespace tarn {

class EntryMap {
public:
    using Pointer = std::shared_ptr<const Entry>;
    using Storage = std::map<foundation::UUID, Pointer>;
    using key_type = foundation::UUID;
    using mapped_type = Entry;
    using size_type = std::size_t;

    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using value_type = std::pair<const foundation::UUID, Entry>;
        using reference = std::pair<const foundation::UUID&, const Entry&>;
        struct pointer {
            reference pair;
            const reference* operator->() const { return &pair; }
        };

        const_iterator() = default;
        explicit const_iterator(Storage::const_iterator at) : at_(at) {}
        reference operator*() const { return {at_->first, *at_->second}; }
        pointer operator->() const { return {**this}; }
        const_iterator& operator++() {
            ++at_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(at_++); }
        const_iterator& operator--() {
            --at_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(at_--); }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        // The shared entry itself.
        const Pointer& shared() const { return at_->second; }

    private:
        Storage::const_iterator at_;
    };
    using iterator = const_iterator;

    EntryMap() : identity_(nextIdentity()) {}
    explicit EntryMap(Storage entries) : entries_(std::move(entries)), identity_(nextIdentity()) {}
    // From plain entries (moved into shared ones).
    EntryMap(UUIDMap<Entry> entries) : identity_(nextIdentity()) {
        for (auto& [uuid, entry] : entries)
            entries_.emplace_hint(entries_.end(), uuid, std::make_shared<const Entry>(std::move(entry)));
    }
    // A copy shares the entries, and is a map of its own: its changes start from all of it.
    EntryMap(const EntryMap& other) : entries_(other.entries_), identity_(nextIdentity()) {}
    EntryMap& operator=(const EntryMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            changed_.clear();
            cleared_ = false;
            identity_ = nextIdentity();
        }
        return *this;
    }
    // A move takes the map's identity and pending changes along; what is left is a new, empty map.
    EntryMap(EntryMap&& other) noexcept
        : entries_(std::move(other.entries_)), changed_(std::move(other.changed_)), cleared_(other.cleared_),
          identity_(std::exchange(other.identity_, nextIdentity())) {
        other.entries_.clear();
        other.changed_.clear();
        other.cleared_ = false;
    }
    EntryMap& operator=(EntryMap&& other) noexcept {
        if (this != &other) {
            entries_ = std::move(other.entries_);
            changed_ = std::move(other.changed_);
            cleared_ = other.cleared_;
            identity_ = std::exchange(other.identity_, nextIdentity());
            other.entries_.clear();
            other.changed_.clear();
            other.cleared_ = false;
        }
        return *this;
    }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }
    const_iterator find(const foundation::UUID& uuid) const { return const_iterator(entries_.find(uuid)); }
    bool contains(const foundation::UUID& uuid) const { return entries_.contains(uuid); }
    std::size_t count(const foundation::UUID& uuid) const { return entries_.count(uuid); }
    // Throws std::out_of_range for a UUID the map does not hold.
    const Entry& at(const foundation::UUID& uuid) const { return *entries_.at(uuid); }
    const Storage& storage() const { return entries_; }
    // The entries themselves, taken out: the map is left empty, its changes forgotten.
    Storage takeStorage() {
        changed_.clear();
        cleared_ = false;
        return std::exchange(entries_, {});
    }

    // Changes: each puts a new entry in place of the old one, never changing an entry held.
    std::pair<const_iterator, bool> insert_or_assign(const foundation::UUID& uuid, Entry entry) {
        return insert_or_assign(uuid, std::make_shared<const Entry>(std::move(entry)));
    }
    std::pair<const_iterator, bool> insert_or_assign(const foundation::UUID& uuid, Pointer entry) {
        changed_.insert_or_assign(uuid, entry);
        auto [at, inserted] = entries_.insert_or_assign(uuid, std::move(entry));
        return {const_iterator(at), inserted};
    }
    // Adds the entry unless the map holds one of that UUID already.
    std::pair<const_iterator, bool> emplace(const foundation::UUID& uuid, Entry entry) {
        if (auto at = entries_.find(uuid); at != entries_.end()) return {const_iterator(at), false};
        return insert_or_assign(uuid, std::move(entry));
    }
    std::size_t erase(const foundation::UUID& uuid) {
        const std::size_t erased = entries_.erase(uuid);
        if (erased) changed_.insert_or_assign(uuid, nullptr);
        return erased;
    }
    void clear() {
        entries_.clear();
        changed_.clear();
        cleared_ = true;
    }

    // What changed since the changes were last taken: `whole` when the follower starts again from `all` (empty
    // after a clear), then the entries to put in place by UUID, a removed one with no entry. A follower of
    // another map (a copy, a map read anew) gets all of this one.
    struct Changes {
        bool whole = false;
        Storage all;
        std::unordered_map<foundation::UUID, Pointer> entries;
        // Brings a follower's copy of the map up to date (and leaves the changes empty). `added` hears of each
        // entry the follower did not hold (after `all`, when whole): one walk down the follower's tree for each
        // change, which at a large history cost more than the rest of taking the change in.
        void applyTo(Storage& follower, const std::function<void(const foundation::UUID&)>& added = {}) {
            if (whole) follower = std::exchange(all, {});
            for (const auto& [uuid, entry] : entries) {
                if (!entry) follower.erase(uuid);
                else if (follower.insert_or_assign(uuid, entry).second && added) added(uuid);
            }
            entries.clear();
        }
    };
    // The map's identity: the same while it is this map (moved or not), another for a copy.
    std::uint64_t identity() const { return identity_; }
    // The changes for the follower of map `follows` (this one's identity, or another's), which follows this map
    // from then on. They are kept as they are made, each with its entry, so taking them copies nothing, unless
    // the follower followed another map: then it gets a copy of the whole map (pointers).
    Changes takeChanges(std::uint64_t& follows) {
        Changes changes;
        if (follows != identity_) {
            changes.whole = true;
            changes.all = entries_;
            changed_.clear();
        } else {
            changes.whole = cleared_;
            changes.entries = std::exchange(changed_, {});
        }
        follows = identity_;
        cleared_ = false;
        return changes;
    }

private:
    static std::uint64_t nextIdentity() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }

    Storage entries_;
    // Each entry changed since the changes were last taken, as it is now (none when removed).
    std::unordered_map<foundation::UUID, Pointer> changed_;
    bool cleared_ = false;
    std::uint64_t identity_;
};

}  // namespace tarn

template <> struct foundation::Coding<tarn::EntryMap> {
    static Value encode(const tarn::EntryMap& map) {
        Array list;
        list.reserve(map.size() * 2);
        for (const auto& [key, value] : map) {
            list.push_back(Coding<UUID>::encode(key));
            list.push_back(Coding<tarn::Entry>::encode(value));
        }
        return list;
    }
    static tarn::EntryMap decode(const Decoder& d) {
        return tarn::EntryMap(tarn::decodeUUIDMap<tarn::Entry>(
            d, [](tarn::Entry&& entry) { return std::make_shared<const tarn::Entry>(std::move(entry)); }));
    }
};
