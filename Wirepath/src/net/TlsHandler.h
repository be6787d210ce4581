#pragma once
// TLS on a channel, for either role, over a `TlsEngine`.
// In:  ByteBuffer ciphertext from the socket; emits ByteBuffer plaintext, then TLSHandshakeCompleted when
//      the handshake completes and TLSShutdownCompleted when the peer's close_notify arrives (the channel is
//      then closed after ours).
// Out: ByteBuffer plaintext; writes ByteBuffer ciphertext. Plaintext written before the handshake completes
//      is held and sent, in order, right after it; each write's promise completes when its ciphertext is written.
// Errors: a TlsFailure through errorCaught, then the channel closes: handshakeFailed (also when the connection
//      ends during the handshake), protocolFailure, or uncleanShutdown when the connection ends without
//      close_notify. Closing sends close_notify first.
// Sits nearest the socket, or behind the SOCKS5 and CONNECT proxy handshake handlers. Runs on its channel's
// loop; no locking.
//
//   pipeline.addLast(TlsHandler::client(clientContext, "example.com"));
//   pipeline.addLast(TlsHandler::server(contextWithLeafAndChain));

#include "net/Pipeline.h"
#include "net/TlsEngine.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wirepath {

class TlsHandler final : public ChannelHandler {
  public:
    static std::shared_ptr<TlsHandler> server(std::shared_ptr<const TlsContext> context);
    // `serverName` as for TlsEngine::client: SNI and the identity verified (empty: neither).
    static std::shared_ptr<TlsHandler> client(std::shared_ptr<const TlsContext> context, const std::string& serverName);

    explicit TlsHandler(TlsEngine engine) : engine_(std::move(engine)) {}

    MessageKinds inboundIn() const override { return kindBit(MessageKind::bytes); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }
    MessageKinds outboundIn() const override { return kindBit(MessageKind::bytes); }
    MessageKinds outboundOut() const override { return kindBit(MessageKind::bytes); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelActive(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void flush(ChannelHandlerContext& ctx) override;
    void close(ChannelHandlerContext& ctx, CloseMode mode, Promise<void> promise) override;

    bool isHandshakeComplete() const { return engine_.state() == TlsEngine::State::established; }

    // Told once how the handshake ended: no error when it completed, the TlsFailure when it failed. A
    // handshake the proxy itself breaks off (closing the channel first) is not told. An observer set after
    // the outcome is told at once.
    using HandshakeObserver = std::function<void(std::exception_ptr failure)>;
    void onHandshake(HandshakeObserver observer);

  private:
    void startHandshake(ChannelHandlerContext& ctx);
    void afterEngineStep(ChannelHandlerContext& ctx, std::error_code error);
    void deliverPlaintext(ChannelHandlerContext& ctx);
    // Writes the ciphertext the engine has produced; `promises` complete with that write.
    void sendCiphertext(ChannelHandlerContext& ctx, std::vector<Promise<void>> promises, bool flushes);
    void failConnection(ChannelHandlerContext& ctx);
    void failPendingWrites(const std::exception_ptr& error);
    std::exception_ptr currentFailure() const;
    void handshakeEnded(std::exception_ptr failure);

    TlsEngine engine_;
    bool started_ = false;
    bool failureReported_ = false;
    bool closing_ = false;
    // Promises of plaintext writes whose ciphertext has not been written yet, in order.
    std::vector<Promise<void>> pendingWrites_;
    HandshakeObserver handshakeObserver_;
    std::optional<std::exception_ptr> handshakeOutcome_;  // set once the handshake completed or failed
};

}  // namespace wirepath
