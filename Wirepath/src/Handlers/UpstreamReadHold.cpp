#include "Handlers/UpstreamReadHold.h"

#include <stdexcept>

namespace wirepath {

UpstreamReadHold::UpstreamReadHold(Promise<void> established, bool awaitsSocks, std::optional<Future<void>> connectProxy)
    : established_(std::move(established)), awaitsSocks_(awaitsSocks), connectProxy_(std::move(connectProxy)) {}

void UpstreamReadHold::handlerAdded(ChannelHandlerContext& ctx) {
    if (!connectProxy_) return settle();
    auto context = ctx.shared_from_this();
    connectProxy_->whenComplete([this, context](const Result<void>& outcome) {
        if (!outcome.isSuccess()) return fail(outcome.error());
        connectProxyDone_ = true;
        settle();
    });
}

void UpstreamReadHold::userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) {
    if (std::holds_alternative<SOCKSProxyEstablished>(event)) {
        awaitsSocks_ = false;
        settle();
    }
    ctx.fireUserEvent(std::move(event));
}

void UpstreamReadHold::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    fail(error);
    ctx.fireErrorCaught(std::move(error));
}

void UpstreamReadHold::channelInactive(ChannelHandlerContext& ctx) {
    fail(std::make_exception_ptr(std::runtime_error("The upstream connection closed during its proxy handshake.")));
    ctx.fireChannelInactive();
}

void UpstreamReadHold::channelRead(ChannelHandlerContext&, Message message) { kept_.push_back(std::move(message)); }

void UpstreamReadHold::read(ChannelHandlerContext& ctx) {
    if (!settled_) return ctx.read();
    readRequested_ = true;
}

void UpstreamReadHold::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    if (!kept_.empty()) {
        for (auto& message : kept_) ctx.fireChannelRead(std::move(message));
        kept_.clear();
        ctx.fireChannelReadComplete();
    }
    if (readRequested_) ctx.read();
    ctx.leavePipeline(std::move(token));
}

void UpstreamReadHold::settle() {
    if (settled_ || awaitsSocks_ || (connectProxy_ && !connectProxyDone_)) return;
    settled_ = true;
    established_.succeed();
}

void UpstreamReadHold::fail(std::exception_ptr error) {
    if (settled_) return;
    settled_ = true;
    established_.fail(std::move(error));
}

}  // namespace wirepath
