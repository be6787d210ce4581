#include "net/Pipeline.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "net/Channel.h"

namespace wirepath {

// Default behaviour: pass everything on.
void ChannelHandler::handlerAdded(ChannelHandlerContext&) {}
void ChannelHandler::handlerRemoved(ChannelHandlerContext&) {}
void ChannelHandler::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) { ctx.leavePipeline(std::move(token)); }
void ChannelHandler::channelActive(ChannelHandlerContext& ctx) { ctx.fireChannelActive(); }
void ChannelHandler::channelInactive(ChannelHandlerContext& ctx) { ctx.fireChannelInactive(); }
void ChannelHandler::channelRead(ChannelHandlerContext& ctx, Message message) { ctx.fireChannelRead(std::move(message)); }
void ChannelHandler::channelReadComplete(ChannelHandlerContext& ctx) { ctx.fireChannelReadComplete(); }
void ChannelHandler::channelWritabilityChanged(ChannelHandlerContext& ctx) { ctx.fireChannelWritabilityChanged(); }
void ChannelHandler::userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) { ctx.fireUserEvent(std::move(event)); }
void ChannelHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) { ctx.fireErrorCaught(std::move(error)); }
void ChannelHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    ctx.write(std::move(message), std::move(promise));
}
void ChannelHandler::flush(ChannelHandlerContext& ctx) { ctx.flush(); }
void ChannelHandler::read(ChannelHandlerContext& ctx) { ctx.read(); }
void ChannelHandler::close(ChannelHandlerContext& ctx, CloseMode mode, Promise<void> promise) {
    ctx.close(mode, std::move(promise));
}

namespace {

// The head carries outbound operations out to the channel's transport.
class HeadHandler final : public ChannelHandler {
public:
    explicit HeadHandler(Channel& channel) : channel_(channel) {}
    void write(ChannelHandlerContext&, Message message, Promise<void> promise) override {
        channel_.doWrite(std::move(message), std::move(promise));
    }
    void flush(ChannelHandlerContext&) override { channel_.doFlush(); }
    void read(ChannelHandlerContext&) override { channel_.doRead(); }
    void close(ChannelHandlerContext&, CloseMode mode, Promise<void> promise) override {
        channel_.doClose(mode, std::move(promise));
    }

private:
    Channel& channel_;
};

// The tail ends inbound events nobody consumed.
class TailHandler final : public ChannelHandler {
public:
    explicit TailHandler(Channel& channel) : channel_(channel) {}
    void channelActive(ChannelHandlerContext&) override {}
    void channelInactive(ChannelHandlerContext&) override {}
    void channelRead(ChannelHandlerContext&, Message message) override { channel_.inboundReachedTail(std::move(message)); }
    void channelReadComplete(ChannelHandlerContext&) override {}
    void channelWritabilityChanged(ChannelHandlerContext&) override {}
    void userEventTriggered(ChannelHandlerContext&, UserEvent event) override { channel_.userEventReachedTail(std::move(event)); }
    void errorCaught(ChannelHandlerContext&, std::exception_ptr error) override { channel_.errorReachedTail(std::move(error)); }

private:
    Channel& channel_;
};

std::string kindsText(MessageKinds kinds) {
    static constexpr const char* names[] = {"ByteBuffer", "RequestHead", "RequestEnd", "ResponseHead",
                                            "ResponseEnd", "WebSocketFrame", "ChildChannel"};
    std::string text;
    for (unsigned i = 0; i < std::size(names); ++i) {
        if (kinds & (MessageKinds{1} << i)) text += (text.empty() ? "" : "|") + std::string(names[i]);
    }
    return text.empty() ? "nothing" : text;
}

bool declares(MessageKinds kinds) { return kinds != kAnyMessage; }

}  // namespace

std::string handlerTypeName(const ChannelHandler& handler) {
    // Every connection adds dozens of handlers of a few types; demangling each name again would cost more
    // than the rest of adding it, so each thread keeps the names it has made.
    thread_local std::unordered_map<std::type_index, std::string> names;
    const std::type_index type(typeid(handler));
    if (auto known = names.find(type); known != names.end()) return known->second;
    const char* mangled = typeid(handler).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    names.emplace(type, name);
    return name;
}

ChannelHandlerContext::ChannelHandlerContext(Pipeline& pipeline, std::shared_ptr<ChannelHandler> handler, std::string name)
    : pipeline_(&pipeline), handler_(std::move(handler)), name_(std::move(name)) {}

Channel& ChannelHandlerContext::channel() const { return pipeline_->channel(); }
std::shared_ptr<Channel> ChannelHandlerContext::channelPtr() const { return pipeline_->channel().shared_from_this(); }
EventLoop& ChannelHandlerContext::eventLoop() const { return pipeline_->channel().eventLoop(); }

// Each step holds the next context, so a handler that leaves while it runs stays valid until it returns.
void ChannelHandlerContext::fireChannelActive() {
    if (auto n = next_) n->handler_->channelActive(*n);
}
void ChannelHandlerContext::fireChannelInactive() {
    if (auto n = next_) n->handler_->channelInactive(*n);
}
void ChannelHandlerContext::fireChannelRead(Message&& message) {
    if (auto n = next_) n->handler_->channelRead(*n, std::move(message));
}
void ChannelHandlerContext::fireChannelReadComplete() {
    if (auto n = next_) n->handler_->channelReadComplete(*n);
}
void ChannelHandlerContext::fireChannelWritabilityChanged() {
    if (auto n = next_) n->handler_->channelWritabilityChanged(*n);
}
void ChannelHandlerContext::fireUserEvent(UserEvent event) {
    if (auto n = next_) n->handler_->userEventTriggered(*n, std::move(event));
}
void ChannelHandlerContext::fireErrorCaught(std::exception_ptr error) {
    if (auto n = next_) n->handler_->errorCaught(*n, std::move(error));
}

void ChannelHandlerContext::write(Message&& message, Promise<void> promise) {
    if (auto* p = prev_) {
        auto hold = p->shared_from_this();
        p->handler_->write(*p, std::move(message), std::move(promise));
    }
}
void ChannelHandlerContext::flush() {
    if (auto* p = prev_) {
        auto hold = p->shared_from_this();
        p->handler_->flush(*p);
    }
}
void ChannelHandlerContext::writeAndFlush(Message&& message, Promise<void> promise) {
    write(std::move(message), std::move(promise));
    flush();
}
void ChannelHandlerContext::read() {
    if (auto* p = prev_) {
        auto hold = p->shared_from_this();
        p->handler_->read(*p);
    }
}
void ChannelHandlerContext::close(CloseMode mode, Promise<void> promise) {
    if (auto* p = prev_) {
        auto hold = p->shared_from_this();
        p->handler_->close(*p, mode, std::move(promise));
    }
}

void ChannelHandlerContext::leavePipeline(RemovalToken token) {
    if (!removed_) {
        pipeline_->unlink(*this);
        handler_->handlerRemoved(*this);
    }
    if (token.promise_) token.promise_.succeed();
}

Pipeline::Pipeline(Channel& channel) : channel_(channel) {
    head_ = std::make_shared<ChannelHandlerContext>(*this, std::make_shared<HeadHandler>(channel), "head");
    tail_ = std::make_shared<ChannelHandlerContext>(*this, std::make_shared<TailHandler>(channel), "tail");
    head_->next_ = tail_;
    tail_->prev_ = head_.get();
}

Pipeline::~Pipeline() {
    // Break the chain of owning links so the contexts go without recursion.
    auto ctx = head_;
    while (ctx) {
        auto next = std::move(ctx->next_);
        ctx = std::move(next);
    }
}

std::shared_ptr<ChannelHandlerContext> Pipeline::findContext(const std::function<bool(const ChannelHandler&)>& match) const {
    for (auto ctx = head_->next_; ctx && ctx != tail_; ctx = ctx->next_) {
        if (match(*ctx->handler_)) return ctx;
    }
    return nullptr;
}

std::shared_ptr<ChannelHandlerContext> Pipeline::context(const ChannelHandler& handler) const {
    return findContext([&](const ChannelHandler& h) { return &h == &handler; });
}

std::vector<std::string> Pipeline::names() const {
    std::vector<std::string> result;
    for (auto ctx = head_->next_; ctx && ctx != tail_; ctx = ctx->next_) result.push_back(ctx->name_);
    return result;
}

Future<void> Pipeline::addHandler(std::shared_ptr<ChannelHandler> handler, Place place, const ChannelHandler* relative) {
    return addHandlers({std::move(handler)}, place, relative);
}

Future<void> Pipeline::addHandlers(std::vector<std::shared_ptr<ChannelHandler>> handlers, Place place,
                                   const ChannelHandler* relative) {
    Promise<void> promise(channel_.eventLoop());
    if (channel_.eventLoop().inEventLoop()) {
        addNow(std::move(handlers), place, relative, promise);
    } else {
        channel_.eventLoop().execute([this, handlers = std::move(handlers), place, relative, promise,
                                      keepAlive = channel_.shared_from_this()]() mutable {
            addNow(std::move(handlers), place, relative, promise);
        });
    }
    return promise.future();
}

void Pipeline::addNow(std::vector<std::shared_ptr<ChannelHandler>> handlers, Place place, const ChannelHandler* relative,
                      Promise<void> promise) {
    if (tornDown_) return promise.fail(makeError(ChannelErrc::ioOnClosedChannel, "the pipeline is torn down"));
    ChannelHandlerContext* before = nullptr;  // the new handlers go right after this context
    switch (place) {
    case Place::first: before = head_.get(); break;
    case Place::last: before = tail_->prev_; break;
    case Place::after:
    case Place::before: {
        auto anchor = relative ? context(*relative) : nullptr;
        if (!anchor) return promise.fail(makeError(ChannelErrc::handlerNotFound, "no such neighbour for the new handler"));
        before = place == Place::after ? anchor.get() : anchor->prev_;
        break;
    }
    }
    ChannelHandlerContext* after = before->next_.get();

    // Type check along the new chain: before -> new handlers -> after.
    std::vector<ChannelHandler*> chain{before->handler_.get()};
    for (auto& h : handlers) chain.push_back(h.get());
    chain.push_back(after->handler_.get());
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const ChannelHandler& a = *chain[i];
        const ChannelHandler& b = *chain[i + 1];
        if (declares(a.inboundOut()) && declares(b.inboundIn()) && !(a.inboundOut() & b.inboundIn())) {
            return promise.fail(makeError(ChannelErrc::handlerTypeMismatch,
                                          "inbound type mismatch: " + handlerTypeName(a) + " emits " + kindsText(a.inboundOut()) +
                                              " but " + handlerTypeName(b) + " takes " + kindsText(b.inboundIn())));
        }
        if (declares(b.outboundOut()) && declares(a.outboundIn()) && !(b.outboundOut() & a.outboundIn())) {
            return promise.fail(makeError(ChannelErrc::handlerTypeMismatch,
                                          "outbound type mismatch: " + handlerTypeName(b) + " emits " + kindsText(b.outboundOut()) +
                                              " but " + handlerTypeName(a) + " takes " + kindsText(a.outboundIn())));
        }
    }

    std::vector<std::shared_ptr<ChannelHandlerContext>> added;
    ChannelHandlerContext* link = before;
    for (auto& h : handlers) {
        auto ctx = std::make_shared<ChannelHandlerContext>(*this, h, handlerTypeName(*h));
        ctx->prev_ = link;
        ctx->next_ = link->next_;
        ctx->next_->prev_ = ctx.get();
        link->next_ = ctx;
        link = ctx.get();
        added.push_back(std::move(ctx));
    }
    for (auto& ctx : added) {
        if (!ctx->removed_) ctx->handler_->handlerAdded(*ctx);
    }
    promise.succeed();
}

void Pipeline::unlink(ChannelHandlerContext& ctx) {
    if (ctx.removed_) return;
    ctx.removed_ = true;
    auto keep = ctx.shared_from_this();
    ctx.next_->prev_ = ctx.prev_;
    ctx.prev_->next_ = ctx.next_;
    // ctx keeps its links, so an event in flight through it still reaches its old neighbours.
}

Future<void> Pipeline::removeHandler(const ChannelHandler& handler) {
    if (!channel_.eventLoop().inEventLoop()) {
        Promise<void> promise(channel_.eventLoop());
        channel_.eventLoop().execute([this, &handler, promise, keepAlive = channel_.shared_from_this()] {
            promise.completeWith(removeHandler(handler));
        });
        return promise.future();
    }
    auto ctx = context(handler);
    if (!ctx) return Future<void>::failed(channel_.eventLoop(), makeError(ChannelErrc::handlerNotFound, handlerTypeName(handler)));
    return removeHandler(ctx);
}

Future<void> Pipeline::removeHandler(const std::shared_ptr<ChannelHandlerContext>& ctx) {
    if (ctx->removed_ || ctx->removing_) {
        return Future<void>::failed(channel_.eventLoop(), makeError(ChannelErrc::handlerAlreadyRemoved, ctx->name_));
    }
    ctx->removing_ = true;
    Promise<void> promise(channel_.eventLoop());
    ctx->handler_->removeHandler(*ctx, RemovalToken(promise));
    return promise.future();
}

void Pipeline::tearDown() {
    if (tornDown_) return;
    tornDown_ = true;
    while (true) {
        auto ctx = head_->next_;
        if (!ctx || ctx == tail_) break;
        unlink(*ctx);
        ctx->handler_->handlerRemoved(*ctx);
    }
}

void Pipeline::fireChannelActive() { head_->fireChannelActive(); }
void Pipeline::fireChannelInactive() { head_->fireChannelInactive(); }
void Pipeline::fireChannelRead(Message&& message) { head_->fireChannelRead(std::move(message)); }
void Pipeline::fireChannelReadComplete() { head_->fireChannelReadComplete(); }
void Pipeline::fireChannelWritabilityChanged() { head_->fireChannelWritabilityChanged(); }
void Pipeline::fireUserEvent(UserEvent event) { head_->fireUserEvent(std::move(event)); }
void Pipeline::fireErrorCaught(std::exception_ptr error) { head_->fireErrorCaught(std::move(error)); }
void Pipeline::write(Message&& message, Promise<void> promise) { tail_->write(std::move(message), std::move(promise)); }
void Pipeline::flush() { tail_->flush(); }
void Pipeline::read() { tail_->read(); }
void Pipeline::close(CloseMode mode, Promise<void> promise) { tail_->close(mode, std::move(promise)); }

}  // namespace wirepath
