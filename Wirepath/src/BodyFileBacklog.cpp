#include "BodyFileBacklog.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "net/EventLoop.h"

namespace wirepath {

struct BodyFileBacklog::Waiter {
    BodyFileBacklog* backlog;  // only touched on the loop that owns it
    std::weak_ptr<ChannelHandlerContext> context;
};

namespace {

struct ProcessBacklog {
    std::atomic<std::size_t> waiting{0};
    std::atomic<bool> paused{false};
    std::mutex mutex;
    std::vector<std::weak_ptr<BodyFileBacklog::Waiter>> waiters;
};

ProcessBacklog& process() {
    static ProcessBacklog* backlog = new ProcessBacklog();  // never destroyed: loops may report during exit
    return *backlog;
}

}  // namespace

void BodyFileBacklog::processWaitingBytesChanged(std::size_t before, std::size_t after) {
    auto& shared = process();
    std::size_t now = after >= before ? shared.waiting.fetch_add(after - before) + (after - before)
                                      : shared.waiting.fetch_sub(before - after) - (before - after);
    if (now > kProcessHighWater) {
        shared.paused.store(true);
        return;
    }
    if (now >= kProcessLowWater || !shared.paused.exchange(false)) return;
    std::vector<std::weak_ptr<Waiter>> waiters;
    {
        std::lock_guard lock(shared.mutex);
        waiters.swap(shared.waiters);
    }
    for (const auto& weak : waiters) {
        auto waiter = weak.lock();
        if (!waiter) continue;
        auto context = waiter->context.lock();
        if (!context) continue;
        context->eventLoop().execute([weak, context] {
            if (auto live = weak.lock(); live && !context->isRemoved()) live->backlog->releaseHeldRead(context.get());
        });
    }
}

std::size_t BodyFileBacklog::processWaitingBytes() { return process().waiting.load(); }

BodyFileBacklog::~BodyFileBacklog() = default;

bool BodyFileBacklog::holdsRead(ChannelHandlerContext& ctx) {
    auto& shared = process();
    if (!backlogged_ && !shared.paused.load()) return false;
    readHeld_ = true;
    if (shared.paused.load() && !waiter_) {
        waiter_ = std::make_shared<Waiter>(Waiter{this, ctx.shared_from_this()});
        std::lock_guard lock(shared.mutex);
        shared.waiters.push_back(waiter_);
    }
    // The total may have fallen while this one registered: look again.
    if (!backlogged_ && !shared.paused.load()) {
        waiter_.reset();
        readHeld_ = false;
        return false;
    }
    return true;
}

void BodyFileBacklog::waitingBytesChanged(std::size_t before, std::size_t after, ChannelHandlerContext* ctx) {
    waitingBytes_ = waitingBytes_ - before + after;
    if (!backlogged_) {
        backlogged_ = waitingBytes_ > kHighWater;
        return;
    }
    if (waitingBytes_ >= kLowWater) return;
    backlogged_ = false;
    releaseHeldRead(ctx);
}

void BodyFileBacklog::releaseHeldRead(ChannelHandlerContext* ctx) {
    waiter_.reset();
    if (backlogged_ || process().paused.load() || !readHeld_) return;
    readHeld_ = false;
    if (ctx && !ctx->isRemoved()) ctx->read();
}

}  // namespace wirepath
