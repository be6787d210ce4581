#pragma once
// Threads for blocking work (file I/O) that must stay off the event loops; the outcome of a piece of work
// completes a promise on the loop the caller names. Each thread has its own queue and runs it in
// submission order. Work submitted with a key always goes to the same thread, so the work of one key (the
// operations on one file) runs in the order it was submitted while different keys run side by side; work
// without a key goes to the threads in turn.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/Future.h"

namespace wirepath {

class BlockingPool {
public:
    explicit BlockingPool(std::size_t threads = 1);
    ~BlockingPool();
    BlockingPool(const BlockingPool&) = delete;
    BlockingPool& operator=(const BlockingPool&) = delete;

    // The threads a pool for body files gets on this machine: a few, never more than half the cores.
    static std::size_t defaultFileThreads();

    void start();
    // Runs what was submitted, then joins; refused on an event-loop thread.
    void shutdownGracefully();
    std::size_t threadCount() const { return workers_.size(); }

    // Runs `work` on a pool thread; its value or exception completes the future on `loop`.
    template <class F> auto submit(EventLoop& loop, F work) -> Future<std::invoke_result_t<F>>;
    // The same on the thread that runs every piece of work with this key, after the work submitted before it.
    template <class F> auto submit(std::size_t key, EventLoop& loop, F work) -> Future<std::invoke_result_t<F>>;

private:
    struct Worker {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool stopping = false;
        std::thread thread;
    };

    void post(std::size_t key, std::function<void()> job);
    static void runJobs(Worker& worker);
    void stopWorkers();

    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<std::size_t> nextWorker_{0};
    std::mutex lifecycle_;
    bool started_ = false;
    bool stopped_ = false;
};

template <class F> auto BlockingPool::submit(EventLoop& loop, F work) -> Future<std::invoke_result_t<F>> {
    return submit(nextWorker_.fetch_add(1, std::memory_order_relaxed), loop, std::move(work));
}

template <class F> auto BlockingPool::submit(std::size_t key, EventLoop& loop, F work) -> Future<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    Promise<T> promise(loop);
    auto job = [promise, work = std::move(work)]() mutable {
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                promise.succeed();
            } else {
                promise.succeed(work());
            }
        } catch (...) {
            promise.fail(std::current_exception());
        }
    };
    try {
        post(key, std::move(job));
    } catch (...) {
        promise.fail(std::current_exception());
    }
    return promise.future();
}

}  // namespace wirepath
