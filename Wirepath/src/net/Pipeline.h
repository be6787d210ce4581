#pragma once
// The handler pipeline of a channel.
//
//   head (socket) <-> handler 1 <-> handler 2 <-> ... <-> tail
//
// Inbound events (reads, activation, errors, user events) travel from the head toward the tail;
// outbound operations (write, flush, read requests, close) from a handler toward the head, where
// the channel carries them out. Each handler sees them through virtual functions whose default
// passes the event on unchanged, so a handler overrides only what it works on. Everything runs on
// the channel's event loop; a pipeline change made while an event is being delivered (a handler
// removing itself, adding others) is safe: an event already in a handler that leaves goes on to
// the handler that followed it.
//
// Removal protocol: removing a handler calls its removeHandler(ctx, token) hook. The default leaves
// at once; a handler with work in hand (held reads to replay, buffered writes to release, bytes
// left to decode) does that work first and then calls ctx.leavePipeline(token). When the channel
// closes, the pipeline is torn down: every handler leaves, head first, and gets handlerRemoved.
//
// When a handler is added, the pipeline checks that what its neighbour emits is something it takes
// (its declared MessageKinds), and refuses the addition naming both handlers otherwise.

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "net/ChannelOptions.h"
#include "net/Future.h"
#include "net/Messages.h"

namespace wirepath {

class Channel;
class ChannelHandlerContext;
class Pipeline;

// Proof that a removal is under way; handed back to ctx.leavePipeline when the handler is done.
class RemovalToken {
public:
    RemovalToken() = default;

private:
    friend class Pipeline;
    friend class ChannelHandlerContext;
    explicit RemovalToken(Promise<void> promise) : promise_(std::move(promise)) {}
    Promise<void> promise_;
};

class ChannelHandler {
public:
    virtual ~ChannelHandler() = default;

    // What this handler takes and emits, for the type check at addition; kAnyMessage by default.
    virtual MessageKinds inboundIn() const { return kAnyMessage; }
    virtual MessageKinds inboundOut() const { return kAnyMessage; }
    virtual MessageKinds outboundIn() const { return kAnyMessage; }
    virtual MessageKinds outboundOut() const { return kAnyMessage; }

    // Lifecycle.
    virtual void handlerAdded(ChannelHandlerContext& ctx);
    virtual void handlerRemoved(ChannelHandlerContext& ctx);
    virtual void removeHandler(ChannelHandlerContext& ctx, RemovalToken token);

    // Inbound.
    virtual void channelActive(ChannelHandlerContext& ctx);
    virtual void channelInactive(ChannelHandlerContext& ctx);
    virtual void channelRead(ChannelHandlerContext& ctx, Message message);
    virtual void channelReadComplete(ChannelHandlerContext& ctx);
    virtual void channelWritabilityChanged(ChannelHandlerContext& ctx);
    virtual void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event);
    virtual void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error);

    // Outbound.
    virtual void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise);
    virtual void flush(ChannelHandlerContext& ctx);
    virtual void read(ChannelHandlerContext& ctx);
    virtual void close(ChannelHandlerContext& ctx, CloseMode mode, Promise<void> promise);
};

// A handler's place in its pipeline, through which it passes events on.
class ChannelHandlerContext : public std::enable_shared_from_this<ChannelHandlerContext> {
public:
    ChannelHandlerContext(Pipeline& pipeline, std::shared_ptr<ChannelHandler> handler, std::string name);

    Channel& channel() const;
    std::shared_ptr<Channel> channelPtr() const;
    EventLoop& eventLoop() const;
    Pipeline& pipeline() const { return *pipeline_; }
    ChannelHandler& handler() const { return *handler_; }
    const std::shared_ptr<ChannelHandler>& handlerPtr() const { return handler_; }
    const std::string& name() const { return name_; }
    bool isRemoved() const { return removed_; }
    template <class T = void> Promise<T> makePromise() const { return Promise<T>(eventLoop()); }

    // Inbound events to the next handler toward the tail.
    void fireChannelActive();
    void fireChannelInactive();
    void fireChannelRead(Message&& message);
    void fireChannelReadComplete();
    void fireChannelWritabilityChanged();
    void fireUserEvent(UserEvent event);
    void fireErrorCaught(std::exception_ptr error);

    // Outbound operations to the next handler toward the head.
    void write(Message&& message, Promise<void> promise = {});
    void flush();
    void writeAndFlush(Message&& message, Promise<void> promise = {});
    void read();
    void close(CloseMode mode = CloseMode::all, Promise<void> promise = {});

    // Ends this handler's removal (see removeHandler).
    void leavePipeline(RemovalToken token);

private:
    friend class Pipeline;
    Pipeline* pipeline_;
    std::shared_ptr<ChannelHandler> handler_;
    std::string name_;
    std::shared_ptr<ChannelHandlerContext> next_;  // toward the tail
    ChannelHandlerContext* prev_ = nullptr;         // toward the head
    bool removed_ = false;
    bool removing_ = false;
};

enum class Place { first, last, before, after };

class Pipeline {
public:
    explicit Pipeline(Channel& channel);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    Channel& channel() const { return channel_; }

    // Additions; from any thread. `relative` names the neighbour for before/after. A list is added
    // in its order as one change: it fails as a whole when any handler is refused.
    Future<void> addHandler(std::shared_ptr<ChannelHandler> handler, Place place = Place::last,
                            const ChannelHandler* relative = nullptr);
    Future<void> addHandlers(std::vector<std::shared_ptr<ChannelHandler>> handlers, Place place = Place::last,
                             const ChannelHandler* relative = nullptr);
    Future<void> addLast(std::shared_ptr<ChannelHandler> handler) { return addHandler(std::move(handler)); }
    Future<void> addFirst(std::shared_ptr<ChannelHandler> handler) { return addHandler(std::move(handler), Place::first); }
    Future<void> addAfter(const ChannelHandler& relative, std::shared_ptr<ChannelHandler> handler) {
        return addHandler(std::move(handler), Place::after, &relative);
    }
    Future<void> addBefore(const ChannelHandler& relative, std::shared_ptr<ChannelHandler> handler) {
        return addHandler(std::move(handler), Place::before, &relative);
    }

    // Lookups, on the loop: the first handler (from the head) of that type, or none.
    template <class H> std::shared_ptr<H> find() const;
    // The first handler of that type after `anchor` (toward the tail), or none.
    template <class H> std::shared_ptr<H> findAfter(const ChannelHandler& anchor) const;
    std::shared_ptr<ChannelHandlerContext> context(const ChannelHandler& handler) const;
    // The same as a future, usable from any thread; fails with handlerNotFound.
    template <class H> Future<std::shared_ptr<H>> handler();

    // Removals run the removal protocol; the future completes when the handler has left.
    Future<void> removeHandler(const ChannelHandler& handler);
    template <class H> Future<void> removeHandler();
    Future<void> removeHandler(const std::shared_ptr<ChannelHandlerContext>& ctx);

    // Handlers from the head, for diagnostics and tests.
    std::vector<std::string> names() const;

    // Entry points the channel uses: inbound events from the head, outbound operations from the tail.
    void fireChannelActive();
    void fireChannelInactive();
    void fireChannelRead(Message&& message);
    void fireChannelReadComplete();
    void fireChannelWritabilityChanged();
    void fireUserEvent(UserEvent event);
    void fireErrorCaught(std::exception_ptr error);
    void write(Message&& message, Promise<void> promise = {});
    void flush();
    void read();
    void close(CloseMode mode, Promise<void> promise = {});

    // Removes every handler (handlerRemoved on each, head first); later additions fail.
    void tearDown();
    bool isTornDown() const { return tornDown_; }

private:
    friend class ChannelHandlerContext;
    std::shared_ptr<ChannelHandlerContext> findContext(const std::function<bool(const ChannelHandler&)>& match) const;
    void addNow(std::vector<std::shared_ptr<ChannelHandler>> handlers, Place place, const ChannelHandler* relative,
                Promise<void> promise);
    void unlink(ChannelHandlerContext& ctx);

    Channel& channel_;
    std::shared_ptr<ChannelHandlerContext> head_;
    std::shared_ptr<ChannelHandlerContext> tail_;
    bool tornDown_ = false;
};

// The readable name of a handler's type, for messages.
std::string handlerTypeName(const ChannelHandler& handler);

}  // namespace wirepath

#include "net/Pipeline-inl.h"
