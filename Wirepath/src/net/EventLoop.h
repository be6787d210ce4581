#pragma once
// Event loops: each one is a single thread that runs tasks, timers and the I/O of its channels.
// Everything that belongs to a channel (its pipeline, handlers, promises) is touched on the
// channel's loop only, so handlers need no locks. `execute` and `scheduleAt` may be called from
// any thread. The real loop runs one Boost.Asio io_context; tests use a manual loop with a fake
// clock (tests/support/TestChannel.h) through the same interface.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace wirepath {

class Channel;
using Task = std::function<void()>;

namespace detail {
struct ScheduledState;
}

// A handle on a scheduled task. cancel() from any thread; a task cancelled before it starts never runs.
class Scheduled {
public:
    Scheduled() = default;
    explicit Scheduled(std::shared_ptr<detail::ScheduledState> state) : state_(std::move(state)) {}
    // A handle with no timer behind it, for loops that check isCancelled() when the task is due.
    static Scheduled create();
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<detail::ScheduledState> state_;
};

class EventLoop : public std::enable_shared_from_this<EventLoop> {
public:
    using Clock = std::chrono::steady_clock;
    using Instant = Clock::time_point;
    // A deadline that arms no timer: a task scheduled for it never runs.
    static constexpr Instant never() { return Instant::max(); }

    virtual ~EventLoop() = default;

    virtual bool inEventLoop() const = 0;
    virtual void execute(Task task) = 0;
    virtual Scheduled scheduleAt(Instant deadline, Task task) = 0;
    // The delay saturates, so a huge delay behaves like never().
    Scheduled scheduleAfter(Clock::duration delay, Task task);
    virtual Instant now() const { return Clock::now(); }

    // The io_context that serves sockets on this loop; none for a manual test loop.
    virtual boost::asio::io_context* ioContext() { return nullptr; }

    // Open channels of this loop, owned by it until they close and closed by a graceful shutdown.
    virtual void channelOpened(const std::shared_ptr<Channel>&) {}
    virtual void channelClosed(const Channel*) {}

    // The loop whose thread is calling, if any.
    static EventLoop* current();

protected:
    static void setCurrent(EventLoop* loop);
};

// An event loop running one io_context on its own thread.
class AsioEventLoop final : public EventLoop {
public:
    AsioEventLoop();
    ~AsioEventLoop() override;

    bool inEventLoop() const override;
    void execute(Task task) override;
    Scheduled scheduleAt(Instant deadline, Task task) override;
    boost::asio::io_context* ioContext() override;
    void channelOpened(const std::shared_ptr<Channel>& channel) override;
    void channelClosed(const Channel* channel) override;

    void start();
    // Runs `work` on the loop with the channels open at that moment and waits until it has run (what it throws
    // is thrown here); refused on a loop thread. Nothing runs once the loop has shut down.
    void withOpenChannels(const std::function<void(const std::vector<std::shared_ptr<Channel>>&)>& work);
    // Closes the open channels, cancels timers, runs what is pending and joins the thread.
    void shutdownGracefully();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A fixed set of loops handed out in turn.
class EventLoopGroup {
public:
    explicit EventLoopGroup(std::size_t threads);
    ~EventLoopGroup();
    EventLoopGroup(const EventLoopGroup&) = delete;
    EventLoopGroup& operator=(const EventLoopGroup&) = delete;

    std::shared_ptr<EventLoop> next();
    std::size_t size() const { return loops_.size(); }
    const std::vector<std::shared_ptr<AsioEventLoop>>& loops() const { return loops_; }

    // AsioEventLoop::withOpenChannels on every loop, one after another.
    void withOpenChannels(const std::function<void(const std::vector<std::shared_ptr<Channel>>&)>& work);
    // Blocks until every loop has shut down; refused (NetError blockingWaitOnEventLoop) on a loop thread.
    void shutdownGracefully();

private:
    std::vector<std::shared_ptr<AsioEventLoop>> loops_;
    std::atomic<std::size_t> nextIndex_{0};
    std::once_flag shutdownOnce_;
};

// Throws NetError(blockingWaitOnEventLoop) when called on an event-loop thread.
void refuseBlockingOnEventLoop();

}  // namespace wirepath
