#include "net/EventLoop.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <future>
#include <thread>
#include <unordered_map>

#include "net/Channel.h"
#include "net/NetError.h"

namespace wirepath {

namespace {
thread_local EventLoop* currentLoop = nullptr;
}

namespace detail {
struct ScheduledState {
    std::atomic<bool> cancelled{false};
    // Set for tasks that armed a timer on an Asio loop; touched on that loop only.
    std::unique_ptr<boost::asio::steady_timer> timer;
    EventLoop* loop = nullptr;
};
}  // namespace detail

void Scheduled::cancel() {
    if (!state_) return;
    if (state_->cancelled.exchange(true)) return;
    if (auto* loop = state_->loop) {
        // The timer lives on its loop; cancelling there wakes the wait so it does not hold the loop open.
        loop->execute([state = state_] {
            if (state->timer) state->timer->cancel();
        });
    }
}

Scheduled Scheduled::create() { return Scheduled(std::make_shared<detail::ScheduledState>()); }

bool Scheduled::isCancelled() const { return state_ && state_->cancelled.load(); }

Scheduled EventLoop::scheduleAfter(Clock::duration delay, Task task) {
    Instant current = now();
    Instant deadline = delay >= never() - current ? never() : current + delay;
    return scheduleAt(deadline, std::move(task));
}

EventLoop* EventLoop::current() { return currentLoop; }
void EventLoop::setCurrent(EventLoop* loop) { currentLoop = loop; }

void refuseBlockingOnEventLoop() {
    if (EventLoop::current()) {
        throw NetError(make_error_code(ChannelErrc::blockingWaitOnEventLoop));
    }
}

struct AsioEventLoop::Impl {
    boost::asio::io_context context{1};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard;
    std::thread thread;
    std::thread::id threadId;
    std::atomic<bool> stopped{false};
    // Open channels and armed timers, closed or cancelled by a graceful shutdown; loop thread only.
    // The loop owns its open channels: a channel waiting for nothing (its reads held back) has no
    // pending operation to keep it alive.
    std::unordered_map<const Channel*, std::shared_ptr<Channel>> channels;
    std::unordered_map<detail::ScheduledState*, std::weak_ptr<detail::ScheduledState>> timers;
};

AsioEventLoop::AsioEventLoop() : impl_(std::make_unique<Impl>()) {}

AsioEventLoop::~AsioEventLoop() {
    if (impl_->thread.joinable()) {
        impl_->guard.reset();
        impl_->context.stop();
        if (impl_->thread.get_id() == std::this_thread::get_id()) impl_->thread.detach();
        else impl_->thread.join();
    }
}

bool AsioEventLoop::inEventLoop() const { return std::this_thread::get_id() == impl_->threadId; }

void AsioEventLoop::execute(Task task) {
    if (impl_->stopped.load()) {
        // No thread runs this loop any more; running the task here is the only way it completes.
        task();
        return;
    }
    boost::asio::post(impl_->context, std::move(task));
}

Scheduled AsioEventLoop::scheduleAt(Instant deadline, Task task) {
    auto state = std::make_shared<detail::ScheduledState>();
    if (deadline == never()) return Scheduled(state);
    state->loop = this;
    auto arm = [this, state, deadline, task = std::move(task)]() mutable {
        if (state->cancelled.load()) return;
        state->timer = std::make_unique<boost::asio::steady_timer>(impl_->context, deadline);
        impl_->timers.emplace(state.get(), state);
        state->timer->async_wait([this, state, task = std::move(task)](const boost::system::error_code& error) {
            impl_->timers.erase(state.get());
            state->timer.reset();
            if (error || state->cancelled.exchange(true)) return;
            task();
        });
    };
    if (inEventLoop()) arm();
    else boost::asio::post(impl_->context, std::move(arm));
    return Scheduled(state);
}

boost::asio::io_context* AsioEventLoop::ioContext() { return &impl_->context; }

void AsioEventLoop::channelOpened(const std::shared_ptr<Channel>& channel) {
    impl_->channels.emplace(channel.get(), channel);
}

void AsioEventLoop::channelClosed(const Channel* channel) { impl_->channels.erase(channel); }

void AsioEventLoop::start() {
    impl_->guard.emplace(impl_->context.get_executor());
    std::promise<void> started;
    impl_->thread = std::thread([this, &started] {
        impl_->threadId = std::this_thread::get_id();
        setCurrent(this);
        started.set_value();
        impl_->context.run();
        setCurrent(nullptr);
    });
    started.get_future().wait();
}

void AsioEventLoop::withOpenChannels(const std::function<void(const std::vector<std::shared_ptr<Channel>>&)>& work) {
    refuseBlockingOnEventLoop();
    if (!impl_->thread.joinable() || impl_->stopped.load()) return;
    // Shared with the task: the waiting side may return (and go) while set_value is still finishing.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    boost::asio::post(impl_->context, [this, &work, done] {
        std::vector<std::shared_ptr<Channel>> channels;
        channels.reserve(impl_->channels.size());
        for (const auto& [_, channel] : impl_->channels) channels.push_back(channel);
        try {
            work(channels);
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    finished.get();
}

void AsioEventLoop::shutdownGracefully() {
    refuseBlockingOnEventLoop();
    if (!impl_->thread.joinable()) return;
    boost::asio::post(impl_->context, [this] {
        auto channels = impl_->channels;
        for (auto& [_, channel] : channels) channel->close(CloseMode::all);
        auto timers = impl_->timers;
        for (auto& [_, weak] : timers) {
            if (auto state = weak.lock()) {
                state->cancelled.store(true);
                if (state->timer) state->timer->cancel();
            }
        }
        impl_->guard.reset();
    });
    impl_->thread.join();
    impl_->stopped.store(true);
    // Work posted after the thread finished (late completions) runs now, on this thread.
    impl_->context.restart();
    impl_->context.poll();
}

EventLoopGroup::EventLoopGroup(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        auto loop = std::make_shared<AsioEventLoop>();
        loop->start();
        loops_.push_back(std::move(loop));
    }
}

EventLoopGroup::~EventLoopGroup() {
    if (!EventLoop::current()) shutdownGracefully();
}

std::shared_ptr<EventLoop> EventLoopGroup::next() {
    return loops_[nextIndex_.fetch_add(1, std::memory_order_relaxed) % loops_.size()];
}

void EventLoopGroup::withOpenChannels(const std::function<void(const std::vector<std::shared_ptr<Channel>>&)>& work) {
    for (auto& loop : loops_) loop->withOpenChannels(work);
}

void EventLoopGroup::shutdownGracefully() {
    refuseBlockingOnEventLoop();
    std::call_once(shutdownOnce_, [this] {
        for (auto& loop : loops_) loop->shutdownGracefully();
    });
}

}  // namespace wirepath
