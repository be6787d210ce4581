#pragma once
// Closes a client connection that stays quiet for `idleChannelTimeout` seconds after a response
// ends (with `closeIdleChannels`), logging idleChannelClosed. A request head cancels the pending
// close; a later response end restarts it.
// In: request parts, passed on unchanged. Out: response parts; ResponseEnd arms the timer.
// Last of an accepted connection's first pipeline; stays there for intercepted connections and
// leaves with the HTTP handlers of a blind tunnel. Runs on its channel's loop; no locking.

#include <memory>

#include "net/EventLoop.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class IdleChannelCloser final : public ChannelHandler {
public:
    explicit IdleChannelCloser(std::shared_ptr<Proxy> proxy) : proxy_(std::move(proxy)) {}

    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }
    MessageKinds outboundIn() const override { return kHttpResponseParts; }
    MessageKinds outboundOut() const override { return kHttpResponseParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;

    // The delay after a response end: the seconds in whole milliseconds (truncated), saturating.
    static std::chrono::nanoseconds idleDelay(double seconds);

private:
    void scheduleClose(ChannelHandlerContext& ctx);
    void cancelClose();

    std::shared_ptr<Proxy> proxy_;
    std::optional<Scheduled> closeTask_;
};

}  // namespace wirepath
