#include "net/TlsHandler.h"

#include "net/Channel.h"
#include "net/NetError.h"

#include <chrono>
#include <utility>

namespace wirepath {

namespace {

// The largest plaintext one TLS record carries.
constexpr std::size_t kPlaintextChunk = 16 * 1024;
// How long a close waits for its close_notify to be written before it closes regardless.
constexpr auto kCloseNotifyWriteTimeout = std::chrono::seconds(3);

}  // namespace

std::shared_ptr<TlsHandler> TlsHandler::server(std::shared_ptr<const TlsContext> context) {
    return std::make_shared<TlsHandler>(TlsEngine::server(std::move(context)));
}

std::shared_ptr<TlsHandler> TlsHandler::client(std::shared_ptr<const TlsContext> context,
                                               const std::string& serverName) {
    return std::make_shared<TlsHandler>(TlsEngine::client(std::move(context), serverName));
}

void TlsHandler::handlerAdded(ChannelHandlerContext& ctx) {
    if (ctx.channel().isActive()) startHandshake(ctx);
}

void TlsHandler::handlerRemoved(ChannelHandlerContext&) {
    failPendingWrites(makeError(ChannelErrc::ioOnClosedChannel, "the TLS handler left the pipeline"));
}

void TlsHandler::channelActive(ChannelHandlerContext& ctx) {
    startHandshake(ctx);
    ctx.fireChannelActive();
}

void TlsHandler::channelInactive(ChannelHandlerContext& ctx) {
    std::error_code error = engine_.endOfInput();
    if (error && !failureReported_) {
        failureReported_ = true;
        failPendingWrites(currentFailure());
        handshakeEnded(currentFailure());
        ctx.fireErrorCaught(currentFailure());
    }
    failPendingWrites(makeError(ChannelErrc::ioOnClosedChannel));
    ctx.fireChannelInactive();
}

void TlsHandler::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* ciphertext = std::get_if<ByteBuffer>(&message);
    if (ciphertext == nullptr) {
        ctx.fireChannelRead(std::move(message));
        return;
    }
    // After a failure the connection is closing; what the peer still sends cannot be trusted.
    if (failureReported_) return;
    if (!started_) startHandshake(ctx);
    afterEngineStep(ctx, engine_.receiveCiphertext(ciphertext->readableView()));
    if (!failureReported_) deliverPlaintext(ctx);
}

void TlsHandler::channelReadComplete(ChannelHandlerContext& ctx) {
    // Handshake messages are read by this handler alone: without auto-read nobody else asks for them.
    if (engine_.state() == TlsEngine::State::handshaking && !ctx.channel().options().autoRead) ctx.read();
    ctx.fireChannelReadComplete();
}

void TlsHandler::userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) {
    if (std::holds_alternative<ChannelInputClosed>(event) && !failureReported_) {
        if (engine_.endOfInput()) {
            failureReported_ = true;
            failPendingWrites(currentFailure());
            handshakeEnded(currentFailure());
            ctx.fireErrorCaught(currentFailure());
        }
    }
    ctx.fireUserEvent(std::move(event));
}

void TlsHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    auto* plaintext = std::get_if<ByteBuffer>(&message);
    if (plaintext == nullptr) {
        ctx.write(std::move(message), std::move(promise));
        return;
    }
    if (failureReported_) {
        if (promise) promise.fail(currentFailure());
        return;
    }
    std::error_code error = engine_.writePlaintext(plaintext->readableView());
    if (error == std::errc::not_connected) {
        if (promise) promise.fail(makeError(ChannelErrc::ioOnClosedChannel, "write after TLS close"));
        return;
    }
    if (error) {
        if (promise) promise.fail(currentFailure());
        failConnection(ctx);
        return;
    }
    if (promise) pendingWrites_.push_back(std::move(promise));
}

void TlsHandler::flush(ChannelHandlerContext& ctx) {
    switch (engine_.state()) {
    case TlsEngine::State::handshaking:
        return;  // held writes go out when the handshake completes
    case TlsEngine::State::established:
        sendCiphertext(ctx, std::exchange(pendingWrites_, {}), true);
        return;
    case TlsEngine::State::closed:
    case TlsEngine::State::failed:
        ctx.flush();
        return;
    }
}

void TlsHandler::close(ChannelHandlerContext& ctx, CloseMode mode, Promise<void> promise) {
    if (mode == CloseMode::input || closing_ || failureReported_) {
        ctx.close(mode, std::move(promise));
        return;
    }
    closing_ = true;
    if (engine_.state() != TlsEngine::State::established) {
        engine_.close();
        failPendingWrites(makeError(ChannelErrc::ioOnClosedChannel, "closed before the TLS handshake completed"));
        ctx.close(mode, std::move(promise));
        return;
    }
    // Written plaintext goes out before close_notify; the transport closes once both are written.
    engine_.close();
    Promise<void> notifyWritten = ctx.makePromise();
    std::vector<Promise<void>> promises = std::exchange(pendingWrites_, {});
    promises.push_back(notifyWritten);
    sendCiphertext(ctx, std::move(promises), true);

    auto closed = std::make_shared<bool>(false);
    auto closeTransport = [context = ctx.shared_from_this(), mode, promise, closed] {
        if (std::exchange(*closed, true)) return;
        context->close(mode, promise);
    };
    Scheduled timeout = ctx.eventLoop().scheduleAfter(kCloseNotifyWriteTimeout, closeTransport);
    notifyWritten.future().whenComplete([closeTransport, timeout](const Result<void>&) mutable {
        timeout.cancel();
        closeTransport();
    });
}

void TlsHandler::startHandshake(ChannelHandlerContext& ctx) {
    if (started_) return;
    started_ = true;
    afterEngineStep(ctx, engine_.startHandshake());
}

void TlsHandler::afterEngineStep(ChannelHandlerContext& ctx, std::error_code error) {
    if (error) {
        failConnection(ctx);
        return;
    }
    if (engine_.takeHandshakeCompleted()) {
        // The engine has encrypted the plaintext held during the handshake behind its last flight.
        sendCiphertext(ctx, std::exchange(pendingWrites_, {}), true);
        handshakeEnded(nullptr);
        ctx.fireUserEvent(TLSHandshakeCompleted{});
        return;
    }
    if (engine_.pendingCiphertext() > 0) sendCiphertext(ctx, {}, true);
}

void TlsHandler::deliverPlaintext(ChannelHandlerContext& ctx) {
    while (engine_.state() == TlsEngine::State::established && !engine_.peerClosed()) {
        ByteBuffer chunk;
        chunk.reserveWritable(kPlaintextChunk);
        TlsEngine::Read read = engine_.readPlaintext({chunk.writablePointer(), chunk.writableBytes()});
        if (read.error) {
            failConnection(ctx);
            return;
        }
        if (read.size == 0) break;
        chunk.moveWriterIndex(read.size);
        ctx.fireChannelRead(std::move(chunk));
    }
    // Reading can produce answers of its own: key updates, alerts, renegotiation messages.
    if (engine_.pendingCiphertext() > 0) sendCiphertext(ctx, {}, true);
    if (engine_.peerClosed() && !closing_) {
        ctx.fireUserEvent(TLSShutdownCompleted{});
        close(ctx, CloseMode::all, {});
    }
}

void TlsHandler::sendCiphertext(ChannelHandlerContext& ctx, std::vector<Promise<void>> promises, bool flushes) {
    std::size_t pending = engine_.pendingCiphertext();
    if (pending == 0) {
        for (const Promise<void>& promise : promises) promise.succeed();
        if (flushes) ctx.flush();
        return;
    }
    ByteBuffer ciphertext;
    ciphertext.reserveWritable(pending);
    ciphertext.moveWriterIndex(engine_.readCiphertext({ciphertext.writablePointer(), pending}));
    Promise<void> written;
    if (!promises.empty()) {
        written = ctx.makePromise();
        written.future().whenComplete([promises = std::move(promises)](const Result<void>& outcome) {
            for (const Promise<void>& promise : promises) promise.complete(outcome);
        });
    }
    ctx.write(std::move(ciphertext), std::move(written));
    if (flushes) ctx.flush();
}

void TlsHandler::failConnection(ChannelHandlerContext& ctx) {
    if (failureReported_) return;
    failureReported_ = true;
    std::exception_ptr failure = currentFailure();
    failPendingWrites(failure);
    handshakeEnded(failure);
    // The alert OpenSSL queued tells the peer why.
    if (engine_.pendingCiphertext() > 0) sendCiphertext(ctx, {}, true);
    ctx.fireErrorCaught(failure);
    ctx.close();
}

void TlsHandler::failPendingWrites(const std::exception_ptr& error) {
    for (const Promise<void>& promise : std::exchange(pendingWrites_, {})) promise.fail(error);
}

void TlsHandler::onHandshake(HandshakeObserver observer) {
    if (handshakeOutcome_) {
        if (observer) observer(*handshakeOutcome_);
        return;
    }
    handshakeObserver_ = std::move(observer);
}

// Only the first outcome counts: a failure after the handshake completed is no handshake failure.
void TlsHandler::handshakeEnded(std::exception_ptr failure) {
    if (handshakeOutcome_) return;
    handshakeOutcome_ = failure;
    if (auto observer = std::exchange(handshakeObserver_, nullptr)) observer(std::move(failure));
}

std::exception_ptr TlsHandler::currentFailure() const {
    const std::error_code error = engine_.error();
    if (error.category() != tlsErrorCategory())
        return std::make_exception_ptr(TlsFailure(TlsError::protocolFailure, engine_.errorDetail()));
    return std::make_exception_ptr(TlsFailure(static_cast<TlsError>(error.value()), engine_.errorDetail(),
                                              engine_.handshakeFault(), engine_.verificationFailure()));
}

}  // namespace wirepath
