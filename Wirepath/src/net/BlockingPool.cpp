#include "net/BlockingPool.h"

namespace wirepath {

BlockingPool::BlockingPool(std::size_t threads) : threadCount_(std::max<std::size_t>(threads, 1)) {}

BlockingPool::~BlockingPool() {
    if (!EventLoop::current()) shutdownGracefully();
    else if (!threads_.empty()) {
        // Cannot join from a loop thread; let the workers finish on their own.
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& thread : threads_) thread.detach();
    }
}

void BlockingPool::start() {
    std::lock_guard lock(mutex_);
    if (!threads_.empty() || stopping_) return;
    for (std::size_t i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { runJobs(); });
}

void BlockingPool::shutdownGracefully() {
    refuseBlockingOnEventLoop();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
    threads_.clear();
}

void BlockingPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            // Nothing will run it any more: fail it rather than leave its promise hanging.
            throw NetError(make_error_code(ChannelErrc::eventLoopShutdown), "the blocking pool is shut down");
        }
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void BlockingPool::runJobs() {
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace wirepath
