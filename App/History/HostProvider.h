#pragma once
// The host names a store has seen, whatever its list's filter: what the filter editor offers to pick from.
// Stores are reached on their own executors; the answer comes on the main queue.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "App/Capture/Actor.h"

namespace tarn {

class HostProvider {
public:
    virtual ~HostProvider() = default;
    virtual void hosts(std::function<void(std::set<std::string>)> completion) = 0;
};

// Any store with `std::set<std::string> hosts() const` (EntryStore, ChannelEntryStore).
template <class Store> class StoreHostProvider final : public HostProvider {
public:
    explicit StoreHostProvider(std::shared_ptr<Actor<Store>> store) : store_(std::move(store)) {}
    void hosts(std::function<void(std::set<std::string>)> completion) override {
        store_->run([](Store& store) { return store.hosts(); }, std::move(completion));
    }

private:
    std::shared_ptr<Actor<Store>> store_;
};

}  // namespace tarn
