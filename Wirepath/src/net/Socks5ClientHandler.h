#pragma once
// Asks a SOCKS5 server to connect this channel to `host`:`port` (no authentication, the host sent as a domain
// name, however the server answers), then leaves the pipeline.
// In:  ByteBuffer. The handshake bytes are consumed; whatever follows the server's reply is passed on.
//      SOCKSProxyEstablished is fired once the server has connected us.
// Out: anything. Writes (and flushes) made before the tunnel stands are held, then released in order as
//      the handler leaves; their promises complete with the real writes.
// A refusal or a malformed answer fails the held writes, fires errorCaught with a NetError carrying the
// Socks5Error, and closes the channel; so do an end of the connection before the reply and a handshake
// still unfinished at `deadline` (a silent server must not hold the connection forever).
// Sits first in an upstream pipeline, ahead of the CONNECT proxy and TLS handlers:
//   pipeline.addLast(std::make_shared<Socks5ClientHandler>("example.com", 443, loop.now() + 10s));

#include "net/EventLoop.h"
#include "net/Pipeline.h"
#include "net/Socks5Handshake.h"

#include <string>
#include <utility>
#include <vector>

namespace wirepath {

class Socks5ClientHandler final : public ChannelHandler {
  public:
    Socks5ClientHandler(std::string host, int port, EventLoop::Instant deadline = EventLoop::never())
        : handshake_(std::move(host), port), deadline_(deadline) {}

    MessageKinds inboundIn() const override { return kindBit(MessageKind::bytes); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;
    void channelActive(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void flush(ChannelHandlerContext& ctx) override;

  private:
    bool isHandshaking() const;
    void startHandshake(ChannelHandlerContext& ctx);
    void send(ChannelHandlerContext& ctx, std::vector<std::uint8_t> bytes);
    void fail(ChannelHandlerContext& ctx, std::error_code error);
    void failHeldWrites(const std::exception_ptr& error);
    void cancelTimer();

    Socks5Handshake handshake_;
    EventLoop::Instant deadline_;
    Scheduled timer_;
    ByteBuffer received_;
    std::vector<std::pair<Message, Promise<void>>> heldWrites_;
    bool flushHeld_ = false;
    bool failed_ = false;
};

}  // namespace wirepath
