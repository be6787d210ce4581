#pragma once
// An in-memory channel for handler tests: a pipeline on a manual event loop with a fake clock.
// Inbound messages are written in at the head; what reaches the tail is kept for readInbound.
// Outbound messages that reach the head are kept for readOutbound once flushed, their promises
// completing at the flush. Faults: fail the n-th write, turn writability off and on.
//
//   TestChannel ch{std::make_shared<HttpRequestDecoder>()};
//   ch.writeInbound("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
//   auto head = ch.readInbound<RequestHead>();

#include <chrono>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/Channel.h"
#include "net/Pipeline.h"

namespace wirepath::test {

// Runs tasks when asked, on the calling thread; its clock moves only with advanceTime.
class ManualEventLoop final : public EventLoop {
public:
    bool inEventLoop() const override { return true; }
    void execute(Task task) override { tasks_.push_back(std::move(task)); }
    Scheduled scheduleAt(Instant deadline, Task task) override;
    Instant now() const override { return now_; }

    // Runs queued tasks, and the tasks they queue, until none is left.
    void run();
    // Moves the clock, running due timers in deadline order (and queued tasks after each).
    void advanceTime(Clock::duration by);
    // Drops the tasks and timers still waiting, and what they hold (which may be this loop itself).
    void discardPending();

private:
    struct Timer;
    std::deque<Task> tasks_;
    std::multimap<Instant, std::shared_ptr<Timer>> timers_;
    Instant now_{};
};

class EmbeddedChannel;

class TestChannel {
public:
    explicit TestChannel(std::vector<std::shared_ptr<ChannelHandler>> handlers = {}, ChannelOptions options = {});
    explicit TestChannel(std::shared_ptr<ChannelHandler> handler, ChannelOptions options = {})
        : TestChannel(std::vector<std::shared_ptr<ChannelHandler>>{std::move(handler)}, options) {}
    // Takes the handlers out, as a real channel does once closed, and drops what the loop still holds: handlers
    // that hold each other (a glued pair) and timers that hold the pipeline would otherwise outlive the test.
    ~TestChannel();
    TestChannel(const TestChannel&) = delete;
    TestChannel& operator=(const TestChannel&) = delete;

    Channel& channel();
    std::shared_ptr<Channel> channelPtr();
    Pipeline& pipeline() { return channel().pipeline(); }
    ManualEventLoop& loop() { return *loop_; }

    // Fires a read and a read-complete at the head, then runs pending tasks.
    void writeInbound(Message message);
    void writeInbound(std::string_view bytes) { writeInbound(ByteBuffer::copyOf(bytes)); }
    // Writes and flushes at the tail; the future completes when the write reaches the head and is flushed.
    Future<void> writeOutbound(Message message);
    void fireUserEvent(UserEvent event);
    // The peer closes: the channel becomes inactive.
    void closeFromPeer();

    template <class T> std::optional<T> readInbound();
    std::optional<Message> readInboundMessage();
    template <class T> std::optional<T> readOutbound();
    std::optional<Message> readOutboundMessage();
    // Every flushed outbound ByteBuffer so far, concatenated; consumes them.
    std::string readOutboundBytes();
    // Errors and user events that reached the tail, consumed.
    std::vector<std::exception_ptr> takeErrors();
    std::vector<UserEvent> takeUserEvents();

    bool isActive();
    bool inputClosed();
    bool outputClosed();
    // Read requests that reached the head (the socket would have been read).
    int readRequests();

    void setWritable(bool writable);
    // The n-th write from now (1 = the next) fails with `error` instead of being kept.
    void failWrite(int n, std::exception_ptr error);

    void advanceTime(std::chrono::steady_clock::duration by) { loop_->advanceTime(by); }
    void runPendingTasks() { loop_->run(); }

private:
    std::shared_ptr<ManualEventLoop> loop_;
    std::shared_ptr<EmbeddedChannel> channel_;
};

template <class T> std::optional<T> TestChannel::readInbound() {
    auto message = readInboundMessage();
    if (!message) return std::nullopt;
    if (auto* value = std::get_if<T>(&*message)) return std::move(*value);
    throw std::logic_error(std::string("readInbound: the next message is a ") + messageKindName(*message));
}

template <class T> std::optional<T> TestChannel::readOutbound() {
    auto message = readOutboundMessage();
    if (!message) return std::nullopt;
    if (auto* value = std::get_if<T>(&*message)) return std::move(*value);
    throw std::logic_error(std::string("readOutbound: the next message is a ") + messageKindName(*message));
}

}  // namespace wirepath::test
