#include "net/http/HttpServerPipelineHandler.h"

#include "net/Channel.h"
#include "net/http/HttpError.h"

namespace wirepath {

void HttpServerPipelineHandler::handlerAdded(ChannelHandlerContext& ctx) {
    if (ctx.channel().isActive()) armHeadDeadline(ctx);
}

void HttpServerPipelineHandler::handlerRemoved(ChannelHandlerContext&) { cancelHeadDeadline(); }

void HttpServerPipelineHandler::channelActive(ChannelHandlerContext& ctx) {
    armHeadDeadline(ctx);
    ctx.fireChannelActive();
}

// One timer serves many requests: between a response's end and the next head only the deadline
// moves; the timer, when it fires early, waits on for the deadline of the moment.
void HttpServerPipelineHandler::armHeadDeadline(ChannelHandlerContext& ctx) {
    awaitingHead_ = true;
    headDeadlineAt_ = ctx.eventLoop().now() + kHeadTimeout;
    if (!headDeadline_) scheduleHeadDeadline(ctx);
}

void HttpServerPipelineHandler::scheduleHeadDeadline(ChannelHandlerContext& ctx) {
    std::weak_ptr<ChannelHandlerContext> weakContext = ctx.shared_from_this();
    headDeadline_ = ctx.eventLoop().scheduleAt(headDeadlineAt_, [this, weakContext] {
        auto context = weakContext.lock();
        if (!context || context->isRemoved()) return;
        headDeadline_.reset();
        if (!awaitingHead_) return;
        if (context->eventLoop().now() >= headDeadlineAt_) return context->close();
        scheduleHeadDeadline(*context);
    });
}

void HttpServerPipelineHandler::cancelHeadDeadline() {
    awaitingHead_ = false;
    if (headDeadline_) headDeadline_->cancel();
    headDeadline_.reset();
}

bool HttpServerPipelineHandler::waitsForItsTurn(const Held& item) const {
    if (std::holds_alternative<std::exception_ptr>(item)) return responseOwed_ && !requestUnderWay_;
    return std::holds_alternative<RequestHead>(std::get<Message>(item)) && responseOwed_;
}

void HttpServerPipelineHandler::hold(Held item) {
    if (auto* message = std::get_if<Message>(&item))
        if (auto* bytes = std::get_if<ByteBuffer>(message)) heldBytes_ += bytes->readableBytes();
    held_.push_back(std::move(item));
}

void HttpServerPipelineHandler::pass(ChannelHandlerContext& ctx, Held item) {
    if (auto* error = std::get_if<std::exception_ptr>(&item)) return ctx.fireErrorCaught(std::move(*error));
    Message& message = std::get<Message>(item);
    if (std::holds_alternative<RequestHead>(message)) {
        responseOwed_ = true;
        requestUnderWay_ = true;
    } else if (std::holds_alternative<RequestEnd>(message)) {
        requestUnderWay_ = false;
    }
    ctx.fireChannelRead(std::move(message));
}

void HttpServerPipelineHandler::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (std::holds_alternative<RequestHead>(message)) awaitingHead_ = false;
    Held item(std::move(message));
    if (!held_.empty() || waitsForItsTurn(item)) hold(std::move(item));
    else pass(ctx, std::move(item));
}

void HttpServerPipelineHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    // The decoder refused bytes after the requests ahead: they are answered first, and the refusal then
    // comes in its turn. Other errors concern the connection as it is now.
    Held item(std::move(error));
    if (isHttpError(std::get<std::exception_ptr>(item)) && (!held_.empty() || waitsForItsTurn(item))) hold(std::move(item));
    else pass(ctx, std::move(item));
}

void HttpServerPipelineHandler::read(ChannelHandlerContext& ctx) {
    // Requests waiting for their turn are held within a bound.
    if (heldBytes_ > kMaximumHeldBytes) {
        readPending_ = true;
        return;
    }
    ctx.read();
}

void HttpServerPipelineHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    bool finalEnd = false;
    if (auto* head = std::get_if<ResponseHead>(&message)) {
        interimResponse_ = head->status >= 100 && head->status < 200 && head->status != 101;
    } else if (std::holds_alternative<ResponseEnd>(message)) {
        finalEnd = !interimResponse_;
        interimResponse_ = false;
    }
    ctx.write(std::move(message), std::move(promise));
    if (finalEnd) {
        responseOwed_ = false;
        // The next request starts on a later turn, once this write has returned.
        ctx.eventLoop().execute([this, keep = ctx.shared_from_this()] {
            if (!keep->isRemoved()) deliverHeld(*keep);
        });
    }
}

void HttpServerPipelineHandler::deliverHeld(ChannelHandlerContext& ctx) {
    bool delivered = false;
    while (!held_.empty() && !waitsForItsTurn(held_.front())) {
        Held item = std::move(held_.front());
        held_.pop_front();
        if (auto* message = std::get_if<Message>(&item))
            if (auto* bytes = std::get_if<ByteBuffer>(message)) heldBytes_ -= bytes->readableBytes();
        pass(ctx, std::move(item));
        delivered = true;
    }
    if (delivered) ctx.fireChannelReadComplete();
    if (!responseOwed_ && held_.empty() && !ctx.isRemoved()) armHeadDeadline(ctx);
    if (readPending_ && heldBytes_ <= kMaximumHeldBytes) {
        readPending_ = false;
        ctx.read();
    }
}

void HttpServerPipelineHandler::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    bool delivered = !held_.empty();
    while (!held_.empty()) {
        Held item = std::move(held_.front());
        held_.pop_front();
        if (auto* error = std::get_if<std::exception_ptr>(&item)) ctx.fireErrorCaught(std::move(*error));
        else ctx.fireChannelRead(std::move(std::get<Message>(item)));
    }
    heldBytes_ = 0;
    cancelHeadDeadline();
    if (delivered) ctx.fireChannelReadComplete();
    if (readPending_) {
        readPending_ = false;
        ctx.read();
    }
    ctx.leavePipeline(std::move(token));
}

}  // namespace wirepath
