#include "Handlers/IdleChannelCloser.h"

#include <cmath>
#include <limits>

#include "ProxyLog.h"
#include "net/Channel.h"

namespace wirepath {

std::chrono::nanoseconds IdleChannelCloser::idleDelay(double seconds) {
    constexpr auto maxMilliseconds = std::numeric_limits<std::int64_t>::max() / 1'000'000;
    double milliseconds = std::trunc(seconds * 1000);
    if (std::isnan(milliseconds) || milliseconds <= 0) return std::chrono::nanoseconds(0);
    if (milliseconds >= static_cast<double>(maxMilliseconds)) return std::chrono::nanoseconds::max();
    return std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds));
}

void IdleChannelCloser::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (std::holds_alternative<RequestHead>(message)) cancelClose();
    ctx.fireChannelRead(std::move(message));
}

void IdleChannelCloser::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (std::holds_alternative<ResponseEnd>(message) && proxy_->options()->closeIdleChannels) scheduleClose(ctx);
    ctx.write(std::move(message), std::move(promise));
}

void IdleChannelCloser::handlerRemoved(ChannelHandlerContext&) { cancelClose(); }

void IdleChannelCloser::scheduleClose(ChannelHandlerContext& ctx) {
    cancelClose();
    auto delay = idleDelay(proxy_->options()->idleChannelTimeout);
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    closeTask_ = ctx.eventLoop().scheduleAfter(
        std::chrono::duration_cast<EventLoop::Clock::duration>(delay), [this, context, channel] {
            closeTask_.reset();
            if (context->isRemoved()) return;
            auto address = context->channel().remoteAddress();
            logEvent(*proxy_, LogEvent::idleChannelClosed, address ? std::optional(address->description()) : std::nullopt);
            context->close();
        });
}

void IdleChannelCloser::cancelClose() {
    if (closeTask_) closeTask_->cancel();
    closeTask_.reset();
}

}  // namespace wirepath
