#pragma once
// The one main thread: a deterministic queue of work on a clock that only tests (or the host's run loop) advance.
// Everything of the interface runs here: `async`, `asyncAfter`, timers, main-actor tasks, notification delivery
// and the completions of animated transitions.

#include <any>
#include <cstdint>
#include <functional>
#include <typeindex>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Node.h"

namespace ui {

using TimeInterval = double;  // seconds

class MainQueue {
public:
    static MainQueue& shared();

    // Seconds since the queue started; moves only through `advance` and `runUntil`.
    TimeInterval now() const { return now_; }

    void async(std::function<void()> work);
    void asyncAfter(TimeInterval delay, std::function<void()> work);

    // Runs every item that is due at the current time, including items they enqueue for now; returns how many ran.
    std::size_t drain();
    // Moves the clock forward by `seconds`, running due items in time order (same time: order of enqueueing).
    void advance(TimeInterval seconds);
    bool hasPendingWork() const { return !items_.empty(); }
    // How many items have run since the queue was made; a renderer compares it to learn that something may
    // have changed.
    std::uint64_t executedCount() const { return executed_; }
    // Drops pending work and sets the clock to zero; for test isolation.
    void reset();

private:
    struct Item {
        TimeInterval due;
        std::uint64_t sequence;
        std::function<void()> work;
    };
    bool runNextDue(TimeInterval limit);

    TimeInterval now_ = 0;
    std::uint64_t sequence_ = 0;
    std::uint64_t executed_ = 0;
    std::vector<Item> items_;
};

// A unit of asynchronous work on the main actor: it starts on a later turn of the main queue, never inline.
void mainActorTask(std::function<void()> work);

// A timer on the main queue. While valid the queue keeps it alive, as a run loop keeps its timers.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static std::shared_ptr<Timer> scheduledTimer(TimeInterval interval, bool repeats,
                                                 std::function<void(Timer&)> block);
    void invalidate();
    bool isValid() const { return valid_; }
    TimeInterval timeInterval() const { return interval_; }
    // Kept for fidelity; the test clock fires timers at their exact times.
    TimeInterval tolerance = 0;
    void fire();

private:
    Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block);
    void schedule();

    TimeInterval interval_;
    bool repeats_;
    bool valid_ = true;
    std::uint64_t generation_ = 0;
    std::function<void(Timer&)> block_;
};

// A notification's object keeps its type, so an observer reads it as what it is and never as something else.
class NotificationObject {
public:
    NotificationObject() = default;
    NotificationObject(std::nullptr_t) {}
    template <class T>
    NotificationObject(std::shared_ptr<T> object)
        : object_(std::move(object)), type_(object_ ? std::type_index(typeid(T)) : std::type_index(typeid(void))) {}
    explicit operator bool() const { return object_ != nullptr; }
    const void* get() const { return object_.get(); }
    template <class T>
    std::shared_ptr<T> as() const {
        if (!object_ || type_ != std::type_index(typeid(T))) return nullptr;
        return std::static_pointer_cast<T>(object_);
    }

private:
    std::shared_ptr<void> object_;
    std::type_index type_ = std::type_index(typeid(void));
};

// Values under named keys, each of its own type: an observer asks for the type it expects and reads null for
// a missing key or a value of another type.
class UserInfo {
public:
    UserInfo() = default;
    UserInfo(std::initializer_list<std::pair<const std::string, std::any>> values) : values_(values) {}
    template <class T>
    void set(const std::string& key, T value) { values_[key] = std::move(value); }
    template <class T>
    const T* get(const std::string& key) const {
        auto found = values_.find(key);
        return found == values_.end() ? nullptr : std::any_cast<T>(&found->second);
    }
    bool contains(const std::string& key) const { return values_.contains(key); }
    bool empty() const { return values_.empty(); }

private:
    std::map<std::string, std::any> values_;
};

struct Notification {
    std::string name;
    NotificationObject object;
    UserInfo userInfo;
    // The object as a T; null when there is none or it is of another type.
    template <class T>
    std::shared_ptr<T> objectAs() const { return object.as<T>(); }
};

// Delivers posted notifications synchronously to the observers registered for their name, in registration order.
// An observer is held weakly: once it is gone it receives nothing and is forgotten.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    void addObserver(const Node* observer, std::string name, std::function<void(const Notification&)> handler);
    void removeObserver(const Node* observer);
    void post(const Notification& notification);
    void post(std::string name, NotificationObject object = nullptr, UserInfo userInfo = {});
    std::size_t observerCount(const std::string& name) const;

private:
    struct Registration {
        std::string name;
        std::shared_ptr<Liveness> observer;
        std::function<void(const Notification&)> handler;
    };
    std::vector<Registration> registrations_;
};

}  // namespace ui
