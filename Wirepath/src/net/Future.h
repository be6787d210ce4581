#pragma once
// Promises and futures bound to an event loop.
// A promise may be completed from any thread; its state is only ever touched on its loop (a
// completion from elsewhere is handed to the loop), and every callback runs on that loop, at once
// when the future is already complete and the caller is on the loop. Failures are exceptions
// (std::exception_ptr), typically NetError with an area's error code (see NetError.h).

#include <cstddef>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "net/EventLoop.h"
#include "net/NetError.h"

namespace wirepath {

template <class T> class Future;
template <class T> class Promise;

template <class T> class Result {
public:
    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(std::exception_ptr error) { return Result(std::move(error)); }
    bool isSuccess() const { return value_.index() == 0; }
    const T& value() const {
        if (!isSuccess()) std::rethrow_exception(std::get<1>(value_));
        return std::get<0>(value_);
    }
    T& value() {
        if (!isSuccess()) std::rethrow_exception(std::get<1>(value_));
        return std::get<0>(value_);
    }
    std::exception_ptr error() const { return isSuccess() ? nullptr : std::get<1>(value_); }

private:
    explicit Result(T value) : value_(std::in_place_index<0>, std::move(value)) {}
    explicit Result(std::exception_ptr error) : value_(std::in_place_index<1>, std::move(error)) {}
    std::variant<T, std::exception_ptr> value_;
};

template <> class Result<void> {
public:
    static Result success() { return Result(nullptr); }
    static Result failure(std::exception_ptr error) { return Result(std::move(error)); }
    bool isSuccess() const { return !error_; }
    void value() const {
        if (error_) std::rethrow_exception(error_);
    }
    std::exception_ptr error() const { return error_; }

private:
    explicit Result(std::exception_ptr error) : error_(std::move(error)) {}
    std::exception_ptr error_;
};

namespace detail {

template <class T> struct FutureState {
    explicit FutureState(std::shared_ptr<EventLoop> l) : loop(std::move(l)) {}
    std::shared_ptr<EventLoop> loop;
    std::optional<Result<T>> result;
    std::vector<std::function<void(const Result<T>&)>> callbacks;

    // On the loop only. A second completion is ignored: the first outcome stands.
    void complete(Result<T> outcome) {
        if (result) return;
        result.emplace(std::move(outcome));
        auto pending = std::move(callbacks);
        callbacks.clear();
        for (auto& callback : pending) callback(*result);
    }
    void addCallback(std::function<void(const Result<T>&)> callback) {
        if (result) callback(*result);
        else callbacks.push_back(std::move(callback));
    }
};

template <class T> struct FutureValue {
    using type = T;
};
template <class T> struct FutureValue<Future<T>> {
    using type = T;
};

// The result of calling `f` with the value of a Result<T> (nothing for void).
template <class F, class T> struct MapResult {
    using type = std::invoke_result_t<F, const T&>;
};
template <class F> struct MapResult<F, void> {
    using type = std::invoke_result_t<F>;
};

}  // namespace detail

template <class T> class Future {
public:
    using Value = T;
    Future() = default;
    explicit Future(std::shared_ptr<detail::FutureState<T>> state) : state_(std::move(state)) {}

    template <class U = T>
        requires(!std::is_void_v<U>)
    static Future succeeded(EventLoop& loop, std::type_identity_t<U> value);
    static Future succeeded(EventLoop& loop)
        requires std::is_void_v<T>;
    static Future failed(EventLoop& loop, std::exception_ptr error);

    bool isValid() const { return static_cast<bool>(state_); }
    EventLoop& eventLoop() const { return *state_->loop; }
    // Meaningful on the future's loop only.
    bool isDone() const { return state_->result.has_value(); }

    void whenComplete(std::function<void(const Result<T>&)> callback) const;
    template <class F> void whenSuccess(F callback) const;
    template <class F> void whenFailure(F callback) const;

    // f(value) -> U; a throwing f fails the new future.
    template <class F> auto map(F f) const -> Future<typename detail::MapResult<F, T>::type>;
    // f(value) -> Future<U>.
    template <class F> auto flatMap(F f) const -> typename detail::MapResult<F, T>::type;
    // The same outcome, delivered on `target`.
    Future<T> hop(EventLoop& target) const;

    // Blocks the calling thread; refused on an event-loop thread.
    Result<T> waitResult() const;
    T wait() const;

private:
    std::shared_ptr<detail::FutureState<T>> state_;
};

template <class T> class Promise {
public:
    // An empty promise: the operation it is passed to reports to nobody.
    Promise() = default;
    explicit Promise(EventLoop& loop) : state_(std::make_shared<detail::FutureState<T>>(loop.shared_from_this())) {}

    explicit operator bool() const { return static_cast<bool>(state_); }
    Future<T> future() const { return Future<T>(state_); }
    EventLoop& eventLoop() const { return *state_->loop; }

    void complete(Result<T> outcome) const;
    template <class U = T>
        requires(!std::is_void_v<U>)
    void succeed(std::type_identity_t<U> value) const {
        complete(Result<T>::success(std::move(value)));
    }
    void succeed() const
        requires std::is_void_v<T>
    {
        complete(Result<T>::success());
    }
    void fail(std::exception_ptr error) const { complete(Result<T>::failure(std::move(error))); }
    // Completes this promise with `future`'s outcome when it has one.
    void completeWith(const Future<T>& future) const;

private:
    std::shared_ptr<detail::FutureState<T>> state_;
};

template <class T> Promise<T> makePromise(EventLoop& loop) { return Promise<T>(loop); }

// Succeeds when every future has succeeded; fails with the first failure.
template <class T> Future<void> whenAllSucceed(const std::vector<Future<T>>& futures, EventLoop& loop);
// Succeeds with every outcome, in order, once all have completed.
template <class T> Future<std::vector<Result<T>>> whenAllComplete(const std::vector<Future<T>>& futures, EventLoop& loop);

}  // namespace wirepath

#include "net/Future-inl.h"
