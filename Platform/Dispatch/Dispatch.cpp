#include "Platform/Dispatch/Dispatch.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <future>
#include <vector>

#include "Platform/UI/MainQueue.h"

namespace dispatch {
namespace {

// The main queue's inbox, never destroyed: queue threads that outlive main (a detached worker finishing at
// exit) may still hand it work while static objects are torn down.
struct Inbox {
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::function<void()>> work;
    std::vector<std::function<void()>> first;  // what a person did, taken in before `work`
};

Inbox& theInbox() {
    static auto* instance = new Inbox;
    return *instance;
}

struct MainContext {
    boost::asio::io_context context{1};
    // Keeps the context running while it has no work, so that waiting in it waits.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard = boost::asio::make_work_guard(context);
};

MainContext& main() {
    // Never destroyed: sockets in other static objects may outlive any order of destruction.
    static auto* instance = new MainContext;
    return *instance;
}

std::size_t pollContext() {
    auto& context = main().context;
    if (context.stopped()) context.restart();
    return context.poll();
}

// Work handed to the main thread, into its inbox (`first`: what a person did).
void hand(std::function<void()> work, bool first) {
    auto& inbox = theInbox();
    {
        std::lock_guard lock(inbox.lock);
        (first ? inbox.first : inbox.work).push_back(std::move(work));
    }
    inbox.wake.notify_all();
    // Wakes the main loop when it waits in the context.
    boost::asio::post(main().context, [] {});
}

}  // namespace

boost::asio::io_context& mainContext() { return main().context; }

void asyncOnMain(std::function<void()> work) { hand(std::move(work), false); }

void asyncOnMainFirst(std::function<void()> work) { hand(std::move(work), true); }

std::size_t pumpMain() {
    std::vector<std::function<void()>> first, arrived;
    {
        auto& inbox = theInbox();
        std::lock_guard lock(inbox.lock);
        first.swap(inbox.first);
        arrived.swap(inbox.work);
    }
    auto& queue = ui::MainQueue::shared();
    for (auto& work : first) queue.async(std::move(work));
    for (auto& work : arrived) queue.async(std::move(work));
    return pollContext() + queue.drain();
}

std::size_t pumpMainFirst() {
    std::vector<std::function<void()>> first;
    {
        auto& inbox = theInbox();
        std::lock_guard lock(inbox.lock);
        first.swap(inbox.first);
    }
    auto& queue = ui::MainQueue::shared();
    for (auto& work : first) queue.async(std::move(work));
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
        // Waits in the main context: a socket or timer that becomes ready, or work handed over by another thread,
        // ends the wait at once; otherwise it is short enough for the queue's timers.
        {
            auto& inbox = theInbox();
            std::lock_guard lock(inbox.lock);
            if (!inbox.work.empty() || !inbox.first.empty()) continue;
        }
        auto& context = main().context;
        if (context.stopped()) context.restart();
        context.run_one_for(std::chrono::milliseconds(2));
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
