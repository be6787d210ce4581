#include "Handlers/GlueHandler.h"

#include "net/Channel.h"

namespace wirepath {

std::pair<std::shared_ptr<GlueHandler>, std::shared_ptr<GlueHandler>> GlueHandler::matchedPair() {
    auto first = std::make_shared<GlueHandler>();
    auto second = std::make_shared<GlueHandler>();
    first->partner_ = second;
    second->partner_ = first;
    return {first, second};
}

void GlueHandler::handlerAdded(ChannelHandlerContext& ctx) {
    context_ = &ctx;
    // The partner may have held a read while this half had no channel to write into yet.
    if (partner_ && ctx.channel().isWritable()) partner_->partnerBecameWritable();
}

void GlueHandler::handlerRemoved(ChannelHandlerContext&) {
    context_ = nullptr;
    if (partner_) partner_->partner_.reset();
    partner_.reset();
}

void GlueHandler::detach() {
    if (partner_) partner_->partner_.reset();
    partner_.reset();
}

void GlueHandler::partnerEnded(std::exception_ptr error) {
    if (!partner_ || !partner_->context_) return;
    if (partner_->partnerFailed_) partner_->partnerFailed_(std::move(error));
    else partner_->context_->close(CloseMode::all);
}

void GlueHandler::partnerWrite(Message message) {
    if (partner_ && partner_->context_) partner_->context_->write(std::move(message));
}

void GlueHandler::partnerFlush() {
    if (partner_ && partner_->context_) partner_->context_->flush();
}

void GlueHandler::partnerClose(CloseMode mode) {
    if (partner_ && partner_->context_) partner_->context_->close(mode);
}

bool GlueHandler::partnerWritable() const {
    return partner_ && partner_->context_ && partner_->context_->channel().isWritable();
}

void GlueHandler::partnerBecameWritable() {
    if (pendingRead_ && context_) {
        pendingRead_ = false;
        context_->read();
    }
}

void GlueHandler::channelRead(ChannelHandlerContext&, Message message) { partnerWrite(std::move(message)); }

void GlueHandler::channelReadComplete(ChannelHandlerContext&) { partnerFlush(); }

void GlueHandler::channelInactive(ChannelHandlerContext&) { partnerEnded(nullptr); }

void GlueHandler::errorCaught(ChannelHandlerContext&, std::exception_ptr error) { partnerEnded(std::move(error)); }

void GlueHandler::userEventTriggered(ChannelHandlerContext&, UserEvent event) {
    if (std::holds_alternative<ChannelInputClosed>(event)) return partnerClose(CloseMode::output);
    if (auto* interim = std::get_if<InterimResponse>(&event)) {
        partnerWrite(std::move(interim->head));
        partnerWrite(ResponseEnd{});
        partnerFlush();
    }
}

void GlueHandler::channelWritabilityChanged(ChannelHandlerContext& ctx) {
    if (ctx.channel().isWritable() && partner_) partner_->partnerBecameWritable();
    ctx.fireChannelWritabilityChanged();
}

void GlueHandler::read(ChannelHandlerContext& ctx) {
    // Without a partner (it left, or the pair was parted) there is nothing to hold reads back for.
    if (!partner_ || partnerWritable()) ctx.read();
    else pendingRead_ = true;
}

}  // namespace wirepath
