#include "Handlers/ChannelLimiter.h"

#include <malloc.h>

#include <algorithm>

#include "ProxyLog.h"
#include "net/Channel.h"

namespace wirepath {

namespace {
// Whether `count` channels reach the limit; a limit below 1 is no limit (the proxy logs it).
bool atLimit(const ProxyOptions& options, std::int64_t count) {
    return options.channelLimitEnabled && options.channelLimit >= 1 && count >= options.channelLimit;
}

std::optional<std::string> remoteText(const Channel& channel) {
    auto address = channel.remoteAddress();
    return address ? std::optional(address->description()) : std::nullopt;
}
}  // namespace

void ChannelLimiter::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* child = std::get_if<ChildChannel>(&message);
    if (!child) return ctx.fireChannelRead(std::move(message));
    auto options = proxy_->options();
    if (atLimit(*options, connectionCount_)) {
        logEvent(*proxy_, LogEvent::channelCountAtLimit, remoteText(**child));
        return;
    }
    ++connectionCount_;
    peakSinceTrim_ = std::max(peakSinceTrim_, connectionCount_);
    auto self = std::static_pointer_cast<ChannelLimiter>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto listener = ctx.channelPtr();
    (*child)->closeFuture().hop(ctx.eventLoop()).whenComplete([self, context, listener](const Result<void>&) {
        --self->connectionCount_;
        if (self->connectionCount_ == 0 && self->peakSinceTrim_ >= kTrimAfterConnections) {
            self->peakSinceTrim_ = 0;
            ::malloc_trim(0);
        }
        auto current = self->proxy_->options();
        if (!context->isRemoved() && !atLimit(*current, self->connectionCount_))
            context->read();
    });
    ctx.fireChannelRead(std::move(message));
}

}  // namespace wirepath
