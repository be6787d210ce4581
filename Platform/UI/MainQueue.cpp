#include "Platform/UI/MainQueue.h"

#include <algorithm>
#include <mutex>

namespace ui {

MainQueue& MainQueue::shared() {
    static MainQueue queue;
    return queue;
}

void MainQueue::async(std::function<void()> work) { asyncAfter(0, std::move(work)); }

// The items are kept as a heap with the next due (the earliest, then the first queued) at the front: a burst of
// queued work runs in time linear in its length, not quadratic.
void MainQueue::asyncAfter(TimeInterval delay, std::function<void()> work) {
    items_.push_back(Item{now_ + std::max(0.0, delay), sequence_++, std::move(work)});
    std::push_heap(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
    });
}

bool MainQueue::runNextDue(TimeInterval limit) {
    if (items_.empty() || items_.front().due > limit) return false;
    std::pop_heap(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
    });
    Item next = std::move(items_.back());
    items_.pop_back();
    now_ = std::max(now_, next.due);
    ++executed_;
    next.work();
    return true;
}

std::size_t MainQueue::drain() {
    std::size_t count = 0;
    while (runNextDue(now_)) ++count;
    return count;
}

void MainQueue::advance(TimeInterval seconds) {
    const TimeInterval end = now_ + seconds;
    while (runNextDue(end)) {}
    now_ = end;
}

void MainQueue::reset() {
    items_.clear();
    now_ = 0;
}

void mainActorTask(std::function<void()> work) { MainQueue::shared().async(std::move(work)); }

std::shared_ptr<Timer> Timer::scheduledTimer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(block)));
    timer->schedule();
    return timer;
}

Timer::Timer(TimeInterval interval, bool repeats, std::function<void(Timer&)> block)
    : interval_(std::max(interval, 0.0001)), repeats_(repeats), block_(std::move(block)) {}

void Timer::schedule() {
    // The queued item owns the timer, so an unreferenced valid timer keeps firing until invalidated.
    MainQueue::shared().asyncAfter(interval_, [self = shared_from_this(), generation = generation_] {
        if (self->valid_ && self->generation_ == generation) self->fire();
    });
}

void Timer::fire() {
    if (!valid_) return;
    auto keepAlive = shared_from_this();
    ++generation_;
    if (repeats_) {
        schedule();
    } else {
        valid_ = false;
    }
    // Copied, so invalidating from inside the block does not destroy the running closure.
    auto block = block_;
    block(*this);
}

void Timer::invalidate() {
    valid_ = false;
    ++generation_;
    block_ = nullptr;
}

namespace {

// Observers come and go on any thread (an object may be let go of on a worker's queue): every centre's list is
// read and changed under this lock, never destroyed, as centres live to the end.
std::mutex& registrationsLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const Node* observer, std::string name,
                                     std::function<void(const Notification&)> handler) {
    std::lock_guard lock(registrationsLock());
    registrations_.push_back(Registration{std::move(name), observer->liveness(), std::move(handler)});
}

void NotificationCenter::removeObserver(const Node* observer) {
    std::lock_guard lock(registrationsLock());
    std::erase_if(registrations_, [&](const Registration& r) { return r.observer == observer->liveness(); });
}

void NotificationCenter::post(const Notification& notification) {
    // Handlers may add or remove observers; deliver to a copy of the matching registrations.
    std::vector<Registration> matching;
    {
        std::lock_guard lock(registrationsLock());
        std::erase_if(registrations_, [](const Registration& r) { return r.observer->node == nullptr; });
        for (const Registration& r : registrations_) {
            if (r.name == notification.name) matching.push_back(r);
        }
    }
    for (const Registration& r : matching) {
        if (r.observer->node) r.handler(notification);
    }
}

void NotificationCenter::post(std::string name, NotificationObject object, UserInfo userInfo) {
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(registrationsLock());
    return std::count_if(registrations_.begin(), registrations_.end(),
                         [&](const Registration& r) { return r.name == name && r.observer->node; });
}

}  // namespace ui
