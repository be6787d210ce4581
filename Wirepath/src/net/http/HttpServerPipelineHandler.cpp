#include "net/http/HttpServerPipelineHandler.h"

#include "net/Channel.h"

namespace wirepath {

bool HttpServerPipelineHandler::mustHold(const Message& message) const {
    return !held_.empty() || (std::holds_alternative<RequestHead>(message) && responseOwed_);
}

void HttpServerPipelineHandler::pass(ChannelHandlerContext& ctx, Message message) {
    if (std::holds_alternative<RequestHead>(message)) {
        responseOwed_ = true;
        requestEnded_ = false;
    } else if (std::holds_alternative<RequestEnd>(message)) {
        requestEnded_ = true;
    }
    ctx.fireChannelRead(std::move(message));
}

void HttpServerPipelineHandler::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (mustHold(message)) held_.push_back(std::move(message));
    else pass(ctx, std::move(message));
}

void HttpServerPipelineHandler::read(ChannelHandlerContext& ctx) {
    // Reading on while requests wait for their turn would buffer without bound.
    if (!held_.empty() || (responseOwed_ && requestEnded_)) {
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
    while (!held_.empty() && !(std::holds_alternative<RequestHead>(held_.front()) && responseOwed_)) {
        Message message = std::move(held_.front());
        held_.pop_front();
        pass(ctx, std::move(message));
        delivered = true;
    }
    if (delivered) ctx.fireChannelReadComplete();
    if (readPending_ && held_.empty() && !(responseOwed_ && requestEnded_)) {
        readPending_ = false;
        ctx.read();
    }
}

void HttpServerPipelineHandler::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    bool delivered = !held_.empty();
    while (!held_.empty()) {
        Message message = std::move(held_.front());
        held_.pop_front();
        ctx.fireChannelRead(std::move(message));
    }
    if (delivered) ctx.fireChannelReadComplete();
    if (readPending_) {
        readPending_ = false;
        ctx.read();
    }
    ctx.leavePipeline(std::move(token));
}

}  // namespace wirepath
