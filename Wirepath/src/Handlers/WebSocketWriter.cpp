#include "Handlers/WebSocketWriter.h"

#include "Platform/Foundation/Date.h"

namespace wirepath {

namespace {
bool isDataFrame(std::uint8_t opcode) {
    return opcode == static_cast<std::uint8_t>(WebSocketOpcode::continuation) ||
           opcode == static_cast<std::uint8_t>(WebSocketOpcode::text) ||
           opcode == static_cast<std::uint8_t>(WebSocketOpcode::binary);
}
}  // namespace

WebSocketWriter::WebSocketWriter(std::shared_ptr<Channel> peerChannel, std::shared_ptr<Proxy> proxy, Target target,
                                 RequestHead requestHead, foundation::UUID uuid)
    : peerChannel_(std::move(peerChannel)),
      proxy_(std::move(proxy)),
      target_(std::move(target)),
      requestHead_(std::move(requestHead)),
      uuid_(uuid) {}

void WebSocketWriter::handlerAdded(ChannelHandlerContext& ctx) {
    auto delegate = proxy_->delegate();
    if (!delegate) return;
    WebSocket::Metrics metrics;
    if (auto local = ctx.channel().localAddress()) {
        metrics.localAddress = local->ip;
        metrics.localPort = local->port;
    }
    if (auto remote = peerChannel_ ? peerChannel_->remoteAddress() : std::nullopt) {
        metrics.remoteAddress = remote->ip;
        metrics.remotePort = remote->port;
    }
    metrics.openDate = foundation::Date::now();
    delegate->didOpenWebSocket(uuid_, target_, requestHead_.uri, metrics);
}

void WebSocketWriter::handlerRemoved(ChannelHandlerContext&) {
    // A message still being assembled ends here unreported.
    readState_ = Ready{};
    writeState_ = Ready{};
    if (auto delegate = proxy_->delegate()) delegate->didCloseWebSocket(uuid_, foundation::Date::now());
}

void WebSocketWriter::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (auto* frame = std::get_if<WebSocketFrame>(&message)) record(*frame, readState_, true);
    ctx.fireChannelRead(std::move(message));
}

void WebSocketWriter::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (auto* frame = std::get_if<WebSocketFrame>(&message)) record(*frame, writeState_, false);
    ctx.write(std::move(message), std::move(promise));
}

void WebSocketWriter::record(WebSocketFrame& frame, State& state, bool isFromClient) {
    // The frame goes on unmasked with its key: the far side's encoder masks it again.
    if (frame.maskKey) frame.payload = frame.unmaskedPayload();
    if (!isDataFrame(frame.opcode)) return;
    if (!proxy_->options()->writeWebSockets) return;

    const ByteBuffer& payload = frame.payload;
    if (auto* assembling = std::get_if<AwaitingLastFrame>(&state)) {
        if (assembling->payload) {
            if (assembling->payload->readableBytes() + payload.readableBytes() > kWebSocketMaxRecordedMessageSize) {
                assembling->payload.reset();
            } else {
                assembling->payload->writeBuffer(payload);
            }
        }
        if (!frame.fin) return;
        if (assembling->payload) report(*assembling->payload, isFromClient);
        state = Ready{};
        return;
    }
    // A continuation frame with no message under way starts one, like a first frame.
    if (frame.fin) {
        report(payload, isFromClient);
        return;
    }
    AwaitingLastFrame started;
    if (payload.readableBytes() <= kWebSocketMaxRecordedMessageSize) {
        started.payload.emplace(payload.readableBytes());
        started.payload->writeBuffer(payload);
    }
    state = std::move(started);
}

void WebSocketWriter::report(const ByteBuffer& payload, bool isFromClient) {
    auto delegate = proxy_->delegate();
    if (!delegate) return;
    auto view = payload.readableView();
    delegate->didReceiveWebSocketMessage(uuid_, isFromClient, foundation::Data(view.begin(), view.end()),
                                         foundation::Date::now());
}

}  // namespace wirepath
