#pragma once
// Threads for blocking work (file I/O) that must stay off the event loops. Work runs in submission
// order on a pool of one thread; its outcome completes a promise on the loop the caller names.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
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

    void start();
    // Runs what was submitted, then joins; refused on an event-loop thread.
    void shutdownGracefully();

    // Runs `work` on a pool thread; its value or exception completes the future on `loop`.
    template <class F> auto submit(EventLoop& loop, F work) -> Future<std::invoke_result_t<F>>;

private:
    void post(std::function<void()> job);
    void runJobs();

    std::size_t threadCount_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
};

template <class F> auto BlockingPool::submit(EventLoop& loop, F work) -> Future<std::invoke_result_t<F>> {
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
        post(std::move(job));
    } catch (...) {
        promise.fail(std::current_exception());
    }
    return promise.future();
}

}  // namespace wirepath
