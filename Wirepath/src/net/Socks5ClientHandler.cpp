#include "net/Socks5ClientHandler.h"

#include "net/Channel.h"
#include "net/NetError.h"

namespace wirepath {

void Socks5ClientHandler::handlerAdded(ChannelHandlerContext& ctx) {
    if (ctx.channel().isActive()) startHandshake(ctx);
}

void Socks5ClientHandler::handlerRemoved(ChannelHandlerContext&) {
    cancelTimer();
    failHeldWrites(makeError(ChannelErrc::ioOnClosedChannel, "the SOCKS5 handler left before the tunnel stood"));
}

void Socks5ClientHandler::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    // The tunnel's first bytes: held writes go out as written, bytes after the reply go on as a read.
    bool hadWrites = !heldWrites_.empty();
    for (auto& [message, promise] : std::exchange(heldWrites_, {})) ctx.write(std::move(message), std::move(promise));
    if (hadWrites && flushHeld_) ctx.flush();
    if (!received_.empty()) {
        ctx.fireChannelRead(std::exchange(received_, {}));
        ctx.fireChannelReadComplete();
    }
    ctx.leavePipeline(std::move(token));
}

void Socks5ClientHandler::channelActive(ChannelHandlerContext& ctx) {
    startHandshake(ctx);
    ctx.fireChannelActive();
}

void Socks5ClientHandler::channelInactive(ChannelHandlerContext& ctx) {
    if (isHandshaking()) fail(ctx, Socks5Error::closedDuringHandshake);
    ctx.fireChannelInactive();
}

void Socks5ClientHandler::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* bytes = std::get_if<ByteBuffer>(&message);
    if (bytes == nullptr || !isHandshaking()) {
        // Not for the handshake: after it (before this handler has left) or after a failure.
        if (!failed_) ctx.fireChannelRead(std::move(message));
        return;
    }
    if (received_.empty()) {
        received_ = std::move(*bytes);
    } else {
        received_.writeBuffer(*bytes);
    }
    std::vector<std::uint8_t> reply;
    Socks5Handshake::Step step = handshake_.receive(received_.readableView(), reply);
    received_.moveReaderIndex(step.consumed);
    if (step.error) {
        fail(ctx, step.error);
        return;
    }
    if (!reply.empty()) send(ctx, std::move(reply));
    if (handshake_.state() == Socks5Handshake::State::established) {
        cancelTimer();
        ctx.fireUserEvent(SOCKSProxyEstablished{});
        ctx.pipeline().removeHandler(ctx.handler());
    }
}

void Socks5ClientHandler::channelReadComplete(ChannelHandlerContext& ctx) {
    // The server's answers are read for this handler alone: without auto-read nobody else asks for them.
    if (isHandshaking() && !ctx.channel().options().autoRead) ctx.read();
    if (!isHandshaking()) ctx.fireChannelReadComplete();
}

void Socks5ClientHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (failed_) {
        if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel, "the SOCKS5 handshake failed"));
        return;
    }
    if (handshake_.state() == Socks5Handshake::State::established) {
        ctx.write(std::move(message), std::move(promise));
        return;
    }
    heldWrites_.emplace_back(std::move(message), std::move(promise));
}

void Socks5ClientHandler::flush(ChannelHandlerContext& ctx) {
    if (handshake_.state() == Socks5Handshake::State::established) {
        ctx.flush();
        return;
    }
    flushHeld_ = true;
}

bool Socks5ClientHandler::isHandshaking() const {
    return handshake_.state() == Socks5Handshake::State::initial ||
           handshake_.state() == Socks5Handshake::State::awaitingMethodSelection ||
           handshake_.state() == Socks5Handshake::State::awaitingReply;
}

void Socks5ClientHandler::startHandshake(ChannelHandlerContext& ctx) {
    if (handshake_.state() != Socks5Handshake::State::initial) return;
    // Weak: a pending timer must not keep the pipeline alive; a live context means a live handler.
    std::weak_ptr<ChannelHandlerContext> weakContext = ctx.shared_from_this();
    timer_ = ctx.eventLoop().scheduleAt(deadline_, [this, weakContext] {
        auto context = weakContext.lock();
        if (context && !context->isRemoved() && isHandshaking()) fail(*context, Socks5Error::handshakeTimeout);
    });
    std::vector<std::uint8_t> greeting;
    if (std::error_code error = handshake_.start(greeting)) {
        fail(ctx, error);
        return;
    }
    send(ctx, std::move(greeting));
}

void Socks5ClientHandler::send(ChannelHandlerContext& ctx, std::vector<std::uint8_t> bytes) {
    ctx.writeAndFlush(ByteBuffer::copyOf(std::span<const std::uint8_t>(bytes)));
}

void Socks5ClientHandler::fail(ChannelHandlerContext& ctx, std::error_code error) {
    if (failed_) return;
    failed_ = true;
    cancelTimer();
    received_ = {};
    std::exception_ptr failure = std::make_exception_ptr(NetError(error));
    failHeldWrites(failure);
    ctx.fireErrorCaught(failure);
    ctx.close();
}

void Socks5ClientHandler::cancelTimer() { timer_.cancel(); }

void Socks5ClientHandler::failHeldWrites(const std::exception_ptr& error) {
    for (auto& held : std::exchange(heldWrites_, {})) {
        if (held.second) held.second.fail(error);
    }
}

}  // namespace wirepath
