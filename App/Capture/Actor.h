#pragma once
// State reached only through its own serial executor. The main thread hops to it with `run` and gets the
// result back on the main queue; every operation runs to its end before the next starts.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/Dispatch/Dispatch.h"

namespace tarn {

template <class T> class Actor {
public:
    template <class... Args> explicit Actor(Args&&... args) : state_(std::forward<Args>(args)...) {}

    // Runs `operation(state)` on the executor; `completion(result)` follows on the main queue.
    template <class Operation, class Completion> void run(Operation operation, Completion completion) {
        submitted_.fetch_add(1, std::memory_order_relaxed);
        queue_.async([this, operation = std::move(operation), completion = std::move(completion)]() mutable {
            using Result = std::invoke_result_t<Operation&, T&>;
            if constexpr (std::is_void_v<Result>) {
                operation(state_);
                dispatch::asyncOnMain(std::move(completion));
            } else {
                dispatch::asyncOnMain([completion = std::move(completion), result = operation(state_)]() mutable {
                    completion(std::move(result));
                });
            }
        });
    }

    // Runs `operation(state)` on the executor and waits for its result; never from the executor itself.
    template <class Operation> auto runAndWait(Operation operation) {
        using Result = std::invoke_result_t<Operation&, T&>;
        if constexpr (std::is_void_v<Result>) {
            queue_.async([this, &operation] { operation(state_); });
            queue_.sync();
        } else {
            std::optional<Result> result;
            queue_.async([this, &operation, &result] { result.emplace(operation(state_)); });
            queue_.sync();
            return std::move(*result);
        }
    }

    // How many operations `run` has queued so far: a caller can tell whether anything was queued after its own.
    std::uint64_t submitted() const { return submitted_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> submitted_{0};
    T state_;
    // Last, so that it finishes the queued operations while the state still exists.
    dispatch::SerialQueue queue_;
};

}  // namespace tarn
