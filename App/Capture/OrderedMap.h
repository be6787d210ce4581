#pragma once
// Unique keys in a sequence, one value per key: look-up, position, insert-or-replace (a new key goes to the
// end, an existing one keeps its place), removal keeping the others' order, and reordering all at once.

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarn {

template <class K, class V> class OrderedMap {
public:
    using Pair = std::pair<K, V>;

    std::size_t size() const { return pairs_.size(); }
    bool empty() const { return pairs_.empty(); }
    const std::vector<Pair>& pairs() const { return pairs_; }
    bool contains(const K& key) const { return index_.contains(key); }

    const V* find(const K& key) const {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &pairs_[found->second].second;
    }
    V* find(const K& key) {
        auto found = index_.find(key);
        return found == index_.end() ? nullptr : &pairs_[found->second].second;
    }
    std::optional<std::size_t> position(const K& key) const {
        auto found = index_.find(key);
        if (found == index_.end()) return std::nullopt;
        return found->second;
    }

    void set(const K& key, V value) {
        if (auto* existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        index_.emplace(key, pairs_.size());
        pairs_.emplace_back(key, std::move(value));
    }

    void remove(const K& key) {
        auto found = index_.find(key);
        if (found == index_.end()) return;
        pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(found->second));
        reindex();
    }

    // Removes all these keys in one pass; the others keep their order.
    void remove(const std::vector<K>& keys) {
        bool removed = false;
        for (const auto& key : keys)
            if (auto found = index_.find(key); found != index_.end()) {
                index_.erase(found);
                removed = true;
            }
        if (!removed) return;
        std::erase_if(pairs_, [this](const Pair& pair) { return !index_.contains(pair.first); });
        reindex();
    }

    void clear() {
        pairs_.clear();
        index_.clear();
    }

    void assign(std::vector<Pair> pairs) {
        pairs_ = std::move(pairs);
        reindex();
    }

    template <class Less> void stableSort(Less less) {
        std::stable_sort(pairs_.begin(), pairs_.end(), [&](const Pair& a, const Pair& b) { return less(a.second, b.second); });
        reindex();
    }

private:
    void reindex() {
        index_.clear();
        for (std::size_t i = 0; i < pairs_.size(); ++i) index_.emplace(pairs_[i].first, i);
    }

    std::vector<Pair> pairs_;
    std::unordered_map<K, std::size_t> index_;
};

}  // namespace tarn
