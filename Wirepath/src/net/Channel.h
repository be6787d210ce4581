#pragma once
// A channel: one connection (or listening socket) with its pipeline, bound to one event loop.
// The public operations may be called from any thread (they hop onto the loop); they enter the
// pipeline at its tail. What reaches the pipeline's head is carried out by the channel's
// transport operations (the do* functions), which a socket, a listening socket and the in-memory
// test channel implement.
//
// Reads happen only on request: a read request travels the pipeline from the tail, and only when
// it reaches the head does the channel read its socket, once. With autoRead (the default) the
// channel itself asks again after activation and after each burst of reads, so a handler that
// holds a read request back (GlueHandler) stops the flow: that is the back-pressure.
// Writes queue until flushed; a write's promise completes when its bytes are in the kernel.
// isWritable() turns false while the queued bytes exceed the high watermark and true again below
// the low one, each change firing channelWritabilityChanged.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/EventLoop.h"
#include "net/Future.h"
#include "net/ChannelOptions.h"
#include "net/Messages.h"
#include "net/SocketAddress.h"

namespace wirepath {

class Pipeline;

class Channel : public std::enable_shared_from_this<Channel> {
public:
    Channel(std::shared_ptr<EventLoop> loop, ChannelOptions options);
    virtual ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    EventLoop& eventLoop() const { return *loop_; }
    std::shared_ptr<EventLoop> eventLoopPtr() const { return loop_; }
    Pipeline& pipeline() { return *pipeline_; }
    const ChannelOptions& options() const { return options_; }

    virtual bool isActive() const = 0;
    bool isWritable() const { return writable_; }
    // Bytes written and not yet handed to the kernel.
    virtual std::size_t queuedWriteBytes() const { return 0; }
    virtual std::optional<SocketAddress> localAddress() const = 0;
    virtual std::optional<SocketAddress> remoteAddress() const = 0;
    // Succeeds once the channel is fully closed and its pipeline torn down.
    Future<void> closeFuture() const { return closePromise_.future(); }

    // Entry points at the pipeline's tail; callable from any thread.
    Future<void> write(Message message);
    Future<void> writeAndFlush(Message message);
    void flush();
    void read();
    Future<void> close(CloseMode mode = CloseMode::all);

    // Transport operations, reached when an outbound operation arrives at the pipeline's head.
    // On the channel's loop only.
    virtual void doWrite(Message message, Promise<void> promise) = 0;
    virtual void doFlush() = 0;
    virtual void doRead() = 0;
    virtual void doClose(CloseMode mode, Promise<void> promise) = 0;

    // Inbound events that passed every handler; dropped unless a transport (the test channel) keeps them.
    virtual void inboundReachedTail(Message) {}
    virtual void userEventReachedTail(UserEvent) {}
    virtual void errorReachedTail(std::exception_ptr) {}

protected:
    // For transports: the writability flag, firing the change through the pipeline.
    void setWritable(bool writable);
    // Fires channelInactive, then tears the pipeline down on a later turn and completes closeFuture.
    void finishClose();

    std::shared_ptr<EventLoop> loop_;
    ChannelOptions options_;
    std::unique_ptr<Pipeline> pipeline_;
    Promise<void> closePromise_;
    bool writable_ = true;
    bool closeFinished_ = false;
};

}  // namespace wirepath
