#pragma once
// Keeps an upstream channel from reading until its road is decided: a tunnel's channel is made before
// the CONNECT is answered, and bytes its server sends first (a banner) must wait for the relay
// instead of reaching a pipeline that has nothing to take them. Reads pass while the upstream proxies'
// handshakes run (they need them) and are held after; bytes that reach it are kept. Its removal hands
// on the bytes it kept and issues the read it held.
// It also tells when the channel's upstream proxy handshakes (SOCKS5, CONNECT) have finished, so the
// CONNECT is answered only once the target is really reached: `established()` succeeds then, or fails
// with the handshake's error or the channel's end.
// Sits last in the upstream channel's initializer.

#include <optional>
#include <vector>

#include "net/Pipeline.h"

namespace wirepath {

class UpstreamReadHold final : public ChannelHandler {
public:
    // `awaitsSocks`: a SOCKS5 handshake runs ahead; `connectProxy`: the CONNECT handshake's outcome.
    UpstreamReadHold(Promise<void> established, bool awaitsSocks, std::optional<Future<void>> connectProxy);

    Future<void> established() const { return established_.future(); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) override;
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void read(ChannelHandlerContext& ctx) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

private:
    void settle();
    void fail(std::exception_ptr error);

    Promise<void> established_;
    bool awaitsSocks_;
    std::optional<Future<void>> connectProxy_;
    bool connectProxyDone_ = false;
    bool settled_ = false;
    bool readRequested_ = false;
    std::vector<Message> kept_;
};

}  // namespace wirepath
