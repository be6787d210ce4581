#pragma once
// Template bodies of Future.h.

namespace wirepath {

template <class T>
template <class U>
    requires(!std::is_void_v<U>)
Future<T> Future<T>::succeeded(EventLoop& loop, std::type_identity_t<U> value) {
    Promise<T> promise(loop);
    auto state = promise.future().state_;
    state->result.emplace(Result<T>::success(std::move(value)));
    return Future<T>(state);
}

template <class T>
Future<T> Future<T>::succeeded(EventLoop& loop)
    requires std::is_void_v<T>
{
    auto state = std::make_shared<detail::FutureState<T>>(loop.shared_from_this());
    state->result.emplace(Result<T>::success());
    return Future<T>(state);
}

template <class T> Future<T> Future<T>::failed(EventLoop& loop, std::exception_ptr error) {
    auto state = std::make_shared<detail::FutureState<T>>(loop.shared_from_this());
    state->result.emplace(Result<T>::failure(std::move(error)));
    return Future<T>(state);
}

template <class T> void Future<T>::whenComplete(std::function<void(const Result<T>&)> callback) const {
    auto state = state_;
    if (state->loop->inEventLoop()) {
        state->addCallback(std::move(callback));
    } else {
        state->loop->execute([state, callback = std::move(callback)]() mutable { state->addCallback(std::move(callback)); });
    }
}

template <class T> template <class F> void Future<T>::whenSuccess(F callback) const {
    whenComplete([callback = std::move(callback)](const Result<T>& result) mutable {
        if (!result.isSuccess()) return;
        if constexpr (std::is_void_v<T>) callback();
        else callback(result.value());
    });
}

template <class T> template <class F> void Future<T>::whenFailure(F callback) const {
    whenComplete([callback = std::move(callback)](const Result<T>& result) mutable {
        if (!result.isSuccess()) callback(result.error());
    });
}

template <class T>
template <class F>
auto Future<T>::map(F f) const -> Future<typename detail::MapResult<F, T>::type> {
    using U = typename detail::MapResult<F, T>::type;
    Promise<U> next(eventLoop());
    whenComplete([next, f = std::move(f)](const Result<T>& result) mutable {
        if (!result.isSuccess()) return next.fail(result.error());
        try {
            if constexpr (std::is_void_v<T> && std::is_void_v<U>) {
                f();
                next.succeed();
            } else if constexpr (std::is_void_v<T>) {
                next.succeed(f());
            } else if constexpr (std::is_void_v<U>) {
                f(result.value());
                next.succeed();
            } else {
                next.succeed(f(result.value()));
            }
        } catch (...) {
            next.fail(std::current_exception());
        }
    });
    return next.future();
}

template <class T>
template <class F>
auto Future<T>::flatMap(F f) const -> typename detail::MapResult<F, T>::type {
    using NextFuture = typename detail::MapResult<F, T>::type;
    using U = typename NextFuture::Value;
    Promise<U> next(eventLoop());
    whenComplete([next, f = std::move(f)](const Result<T>& result) mutable {
        if (!result.isSuccess()) return next.fail(result.error());
        try {
            if constexpr (std::is_void_v<T>) next.completeWith(f());
            else next.completeWith(f(result.value()));
        } catch (...) {
            next.fail(std::current_exception());
        }
    });
    return next.future();
}

template <class T> Future<T> Future<T>::hop(EventLoop& target) const {
    if (&target == state_->loop.get()) return *this;
    Promise<T> next(target);
    whenComplete([next](const Result<T>& result) { next.complete(result); });
    return next.future();
}

template <class T> Result<T> Future<T>::waitResult() const {
    refuseBlockingOnEventLoop();
    auto done = std::make_shared<std::promise<Result<T>>>();
    whenComplete([done](const Result<T>& result) { done->set_value(result); });
    return done->get_future().get();
}

template <class T> T Future<T>::wait() const {
    if constexpr (std::is_void_v<T>) waitResult().value();
    else return waitResult().value();
}

template <class T> void Promise<T>::complete(Result<T> outcome) const {
    if (!state_) return;
    auto state = state_;
    if (state->loop->inEventLoop()) {
        state->complete(std::move(outcome));
    } else {
        state->loop->execute([state, outcome = std::move(outcome)]() mutable { state->complete(std::move(outcome)); });
    }
}

template <class T> void Promise<T>::completeWith(const Future<T>& future) const {
    if (!state_) return;
    auto self = *this;
    future.whenComplete([self](const Result<T>& result) { self.complete(result); });
}

namespace detail {
template <class T> struct AllState {
    std::size_t remaining = 0;
    std::vector<std::optional<Result<T>>> outcomes;
};
}  // namespace detail

template <class T> Future<void> whenAllSucceed(const std::vector<Future<T>>& futures, EventLoop& loop) {
    Promise<void> all(loop);
    if (futures.empty()) {
        all.succeed();
        return all.future();
    }
    auto remaining = std::make_shared<std::size_t>(futures.size());
    for (const auto& future : futures) {
        future.hop(loop).whenComplete([all, remaining](const Result<T>& result) {
            if (!result.isSuccess()) return all.fail(result.error());
            if (--*remaining == 0) all.succeed();
        });
    }
    return all.future();
}

template <class T>
Future<std::vector<Result<T>>> whenAllComplete(const std::vector<Future<T>>& futures, EventLoop& loop) {
    Promise<std::vector<Result<T>>> all(loop);
    auto state = std::make_shared<detail::AllState<T>>();
    state->remaining = futures.size();
    state->outcomes.resize(futures.size());
    auto finish = [all, state] {
        std::vector<Result<T>> outcomes;
        outcomes.reserve(state->outcomes.size());
        for (auto& outcome : state->outcomes) outcomes.push_back(std::move(*outcome));
        all.succeed(std::move(outcomes));
    };
    if (futures.empty()) {
        finish();
        return all.future();
    }
    for (std::size_t i = 0; i < futures.size(); ++i) {
        futures[i].hop(loop).whenComplete([state, i, finish](const Result<T>& result) {
            state->outcomes[i].emplace(result);
            if (--state->remaining == 0) finish();
        });
    }
    return all.future();
}

}  // namespace wirepath
