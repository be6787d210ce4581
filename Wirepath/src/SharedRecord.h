#pragma once
// A value that host threads replace whole while the event loops read it (the options record, the
// weak delegate). Each reading thread keeps its own copy and checks a version counter on every read;
// only after a replacement does it take the lock, once, to copy the new value. A reader therefore
// sees either the whole previous value or the whole new one, and the loops' steady reads touch no
// lock and no shared cache line but the version's.
//
// std::atomic<std::shared_ptr> would do the same job, but libstdc++ 12 releases its internal lock
// with relaxed ordering after a load, which is a data race by the memory model (and ThreadSanitizer
// reports it).

#include <atomic>
#include <cstdint>
#include <mutex>

namespace wirepath {

template <class T> class SharedRecord {
public:
    explicit SharedRecord(T value) : value_(std::move(value)) {}
    SharedRecord(const SharedRecord&) = delete;
    SharedRecord& operator=(const SharedRecord&) = delete;

    void store(T value) {
        std::lock_guard lock(mutex_);
        std::swap(value_, value);
        version_.fetch_add(1, std::memory_order_release);
    }  // the previous value is released with the parameter, after the lock

    T load() const {
        // One cache per thread and value type, keyed by the record's identity and version: a thread
        // that reads two records of one type in turn (tests with two proxies) just reloads.
        thread_local struct {
            std::uint64_t identity = 0;
            std::uint64_t version = 0;
            T value{};
        } cache;
        std::uint64_t version = version_.load(std::memory_order_acquire);
        if (cache.identity != identity_ || cache.version != version) {
            std::lock_guard lock(mutex_);
            cache.identity = identity_;
            cache.version = version_.load(std::memory_order_relaxed);
            cache.value = value_;
        }
        return cache.value;
    }

private:
    static std::uint64_t nextIdentity() {
        static std::atomic<std::uint64_t> counter{0};
        return ++counter;
    }

    const std::uint64_t identity_ = nextIdentity();
    std::atomic<std::uint64_t> version_{1};
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace wirepath
