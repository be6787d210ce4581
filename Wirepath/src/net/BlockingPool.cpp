#include "net/BlockingPool.h"

#include <algorithm>

namespace wirepath {

BlockingPool::BlockingPool(std::size_t threads) {
    const std::size_t count = std::max<std::size_t>(threads, 1);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) workers_.push_back(std::make_unique<Worker>());
}

std::size_t BlockingPool::defaultFileThreads() {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(cores / 2, 1, 4);
}

BlockingPool::~BlockingPool() {
    if (!EventLoop::current()) {
        shutdownGracefully();
        return;
    }
    // Cannot join from a loop thread: the workers finish what they hold on their own, each keeping its
    // queue, which is left to them.
    std::lock_guard lock(lifecycle_);
    stopWorkers();
    for (auto& worker : workers_) {
        if (worker->thread.joinable()) {
            worker->thread.detach();
            (void)worker.release();
        }
    }
}

void BlockingPool::start() {
    std::lock_guard lock(lifecycle_);
    if (started_ || stopped_) return;
    started_ = true;
    for (auto& worker : workers_) worker->thread = std::thread([w = worker.get()] { runJobs(*w); });
}

void BlockingPool::stopWorkers() {
    stopped_ = true;
    for (auto& worker : workers_) {
        {
            std::lock_guard workerLock(worker->mutex);
            worker->stopping = true;
        }
        worker->wake.notify_all();
    }
}

void BlockingPool::shutdownGracefully() {
    refuseBlockingOnEventLoop();
    std::lock_guard lock(lifecycle_);
    stopWorkers();
    for (auto& worker : workers_) {
        if (worker->thread.joinable()) worker->thread.join();
    }
}

void BlockingPool::post(std::size_t key, std::function<void()> job) {
    Worker& worker = *workers_[key % workers_.size()];
    {
        std::lock_guard lock(worker.mutex);
        if (worker.stopping) {
            // Nothing will run it any more: fail it rather than leave its promise hanging.
            throw NetError(make_error_code(ChannelErrc::eventLoopShutdown), "the blocking pool is shut down");
        }
        worker.jobs.push_back(std::move(job));
    }
    worker.wake.notify_one();
}

void BlockingPool::runJobs(Worker& worker) {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(worker.mutex);
            worker.wake.wait(lock, [&] { return worker.stopping || !worker.jobs.empty(); });
            if (worker.jobs.empty()) return;
            job = std::move(worker.jobs.front());
            worker.jobs.pop_front();
        }
        job();
    }
}

}  // namespace wirepath
