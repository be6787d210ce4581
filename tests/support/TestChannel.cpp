#include "support/TestChannel.h"

#include <stdexcept>

namespace wirepath::test {

struct ManualEventLoop::Timer {
    Task task;
};

Scheduled ManualEventLoop::scheduleAt(Instant deadline, Task task) {
    Scheduled scheduled = Scheduled::create();
    if (deadline == never()) return scheduled;
    auto timer = std::make_shared<Timer>();
    timer->task = [scheduled, task = std::move(task)] {
        if (!scheduled.isCancelled()) task();
    };
    timers_.emplace(deadline, std::move(timer));
    return scheduled;
}

void ManualEventLoop::run() {
    while (!tasks_.empty()) {
        Task task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
}

void ManualEventLoop::advanceTime(Clock::duration by) {
    Instant target = now_ + by;
    run();
    while (!timers_.empty() && timers_.begin()->first <= target) {
        auto [deadline, timer] = *timers_.begin();
        timers_.erase(timers_.begin());
        now_ = deadline;
        timer->task();
        run();
    }
    now_ = target;
}

void ManualEventLoop::discardPending() {
    // Moved out first: what they hold may run code that queues more while it is destroyed.
    auto tasks = std::move(tasks_);
    auto timers = std::move(timers_);
    tasks_.clear();
    timers_.clear();
}

class EmbeddedChannel final : public Channel {
public:
    EmbeddedChannel(std::shared_ptr<EventLoop> loop, ChannelOptions options) : Channel(std::move(loop), options) {}

    bool isActive() const override { return active; }
    std::optional<SocketAddress> localAddress() const override { return SocketAddress{SocketAddress::Family::ipv4, "127.0.0.1", 8080}; }
    std::optional<SocketAddress> remoteAddress() const override { return SocketAddress{SocketAddress::Family::ipv4, "127.0.0.1", 50000}; }

    void doWrite(Message message, Promise<void> promise) override {
        ++writes;
        if (auto it = failures.find(writes); it != failures.end()) {
            if (promise) promise.fail(it->second);
            return;
        }
        if (!active || outputClosed) {
            if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel));
            return;
        }
        pending.emplace_back(std::move(message), std::move(promise));
    }
    void doFlush() override {
        auto flushed = std::move(pending);
        pending.clear();
        for (auto& [message, promise] : flushed) {
            outbound.push_back(std::move(message));
            if (promise) promise.succeed();
        }
    }
    void doRead() override { ++readRequests; }
    void doClose(CloseMode mode, Promise<void> promise) override {
        if (mode == CloseMode::input) inputClosed = true;
        if (mode == CloseMode::output) outputClosed = true;
        if (mode == CloseMode::all) {
            if (closeFinished_) {
                if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel));
                return;
            }
            closeNow();
        }
        if (promise) promise.succeed();
    }
    void closeNow() {
        active = false;
        auto dropped = std::move(pending);
        pending.clear();
        for (auto& entry : dropped) {
            if (entry.second) entry.second.fail(makeError(ChannelErrc::ioOnClosedChannel));
        }
        finishClose();
    }
    void activate() {
        active = true;
        pipeline().fireChannelActive();
    }
    void changeWritability(bool writable) { setWritable(writable); }

    void inboundReachedTail(Message message) override { inbound.push_back(std::move(message)); }
    void userEventReachedTail(UserEvent event) override { userEvents.push_back(std::move(event)); }
    void errorReachedTail(std::exception_ptr error) override { errors.push_back(std::move(error)); }

    bool active = false;
    bool inputClosed = false;
    bool outputClosed = false;
    int readRequests = 0;
    int writes = 0;
    std::map<int, std::exception_ptr> failures;
    std::deque<std::pair<Message, Promise<void>>> pending;
    std::deque<Message> outbound;
    std::deque<Message> inbound;
    std::vector<UserEvent> userEvents;
    std::vector<std::exception_ptr> errors;
};

TestChannel::TestChannel(std::vector<std::shared_ptr<ChannelHandler>> handlers, ChannelOptions options)
    : loop_(std::make_shared<ManualEventLoop>()), channel_(std::make_shared<EmbeddedChannel>(loop_, options)) {
    if (!handlers.empty()) {
        auto added = channel_->pipeline().addHandlers(std::move(handlers));
        loop_->run();
        added.whenFailure([](std::exception_ptr error) { std::rethrow_exception(error); });
    }
    channel_->activate();
    loop_->run();
}

TestChannel::~TestChannel() {
    if (!channel_->pipeline().isTornDown()) channel_->pipeline().tearDown();
    loop_->run();
    loop_->discardPending();
}

Channel& TestChannel::channel() { return *channel_; }
std::shared_ptr<Channel> TestChannel::channelPtr() { return channel_; }

void TestChannel::writeInbound(Message message) {
    channel_->pipeline().fireChannelRead(std::move(message));
    channel_->pipeline().fireChannelReadComplete();
    loop_->run();
}

Future<void> TestChannel::writeOutbound(Message message) {
    auto future = channel_->writeAndFlush(std::move(message));
    loop_->run();
    return future;
}

void TestChannel::fireUserEvent(UserEvent event) {
    channel_->pipeline().fireUserEvent(std::move(event));
    loop_->run();
}

void TestChannel::closeFromPeer() {
    channel_->closeNow();
    loop_->run();
}

std::optional<Message> TestChannel::readInboundMessage() {
    if (channel_->inbound.empty()) return std::nullopt;
    Message message = std::move(channel_->inbound.front());
    channel_->inbound.pop_front();
    return message;
}

std::optional<Message> TestChannel::readOutboundMessage() {
    if (channel_->outbound.empty()) return std::nullopt;
    Message message = std::move(channel_->outbound.front());
    channel_->outbound.pop_front();
    return message;
}

std::string TestChannel::readOutboundBytes() {
    std::string bytes;
    while (!channel_->outbound.empty()) {
        auto* buffer = std::get_if<ByteBuffer>(&channel_->outbound.front());
        if (!buffer) throw std::logic_error(std::string("readOutboundBytes: found a ") + messageKindName(channel_->outbound.front()));
        bytes += buffer->readableText();
        channel_->outbound.pop_front();
    }
    return bytes;
}

std::vector<std::exception_ptr> TestChannel::takeErrors() { return std::exchange(channel_->errors, {}); }
std::vector<UserEvent> TestChannel::takeUserEvents() { return std::exchange(channel_->userEvents, {}); }

bool TestChannel::isActive() { return channel_->active; }
bool TestChannel::inputClosed() { return channel_->inputClosed; }
bool TestChannel::outputClosed() { return channel_->outputClosed; }
int TestChannel::readRequests() { return channel_->readRequests; }

void TestChannel::setWritable(bool writable) {
    channel_->changeWritability(writable);
    loop_->run();
}

void TestChannel::failWrite(int n, std::exception_ptr error) { channel_->failures[channel_->writes + n] = std::move(error); }

}  // namespace wirepath::test
