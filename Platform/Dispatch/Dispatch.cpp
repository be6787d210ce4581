#include "Platform/Dispatch/Dispatch.h"

#include <future>
#include <vector>

#include "Platform/UI/MainQueue.h"

namespace dispatch {
namespace {

std::mutex inboxLock;
std::condition_variable inboxWake;
std::vector<std::function<void()>> inbox;

}  // namespace

void asyncOnMain(std::function<void()> work) {
    {
        std::lock_guard lock(inboxLock);
        inbox.push_back(std::move(work));
    }
    inboxWake.notify_all();
}

std::size_t pumpMain() {
    std::vector<std::function<void()>> arrived;
    {
        std::lock_guard lock(inboxLock);
        arrived.swap(inbox);
    }
    auto& queue = ui::MainQueue::shared();
    for (auto& work : arrived) queue.async(std::move(work));
    return queue.drain();
}

bool runMainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    auto& queue = ui::MainQueue::shared();
    while (true) {
        pumpMain();
        if (done()) return true;
        const auto now = Clock::now();
        if (now - start >= limit) return false;
        queue.advance(std::chrono::duration<double>(now - last).count());
        last = now;
        if (done()) return true;
        // Wakes at once for work handed over by other threads, else soon enough for the queue's timers.
        std::unique_lock lock(inboxLock);
        inboxWake.wait_for(lock, std::chrono::milliseconds(2), [] { return !inbox.empty(); });
    }
}

SerialQueue::SerialQueue() : worker_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(lock_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void SerialQueue::sync() {
    std::promise<void> reached;
    auto future = reached.get_future();
    async([&reached] { reached.set_value(); });
    future.wait();
}

void SerialQueue::run() {
    std::unique_lock lock(lock_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        auto work = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        work();
        lock.lock();
    }
}

}  // namespace dispatch
