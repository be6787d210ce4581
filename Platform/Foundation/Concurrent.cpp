#include "Platform/Foundation/Concurrent.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace foundation {

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& work) {
    if (iterations == 0) return;
    std::vector<std::exception_ptr> failures(iterations);
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < iterations;) {
            try {
                work(i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        }
    };
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>(iterations, std::min<std::size_t>(cores, 8)) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(run);
    } catch (const std::system_error&) {
        // No more threads to be had: those started and this one do the work.
    }
    run();
    for (auto& thread : threads) thread.join();
    for (auto& failure : failures) {
        if (failure) std::rethrow_exception(failure);
    }
}

}  // namespace foundation
