#pragma once
// Records one upgraded WebSocket connection for the delegate: didOpenWebSocket when added,
// didReceiveWebSocketMessage for each whole data message in either direction (while the options'
// writeWebSockets is on, read at every frame), didCloseWebSocket when it leaves (the client
// channel's close). One UUID names the connection in all three reports.
// In: WebSocketFrame from the client, passed on.   Out: WebSocketFrame toward the client, passed on.
// Every frame goes on with its payload unmasked and its mask key kept, so the encoder on the far side
// masks it again and the peer receives the frame's bytes as they were sent. Control frames between
// fragments pass without disturbing the message being assembled. A message whose assembled payload
// would exceed `kWebSocketMaxRecordedMessageSize` is not reported; its frames still pass.
// Sits on the client channel after the frame encoder, frame decoder and protocol-error handler,
// directly before the GlueHandler. Runs on its channel's loop; no locking.

#include <cstddef>
#include <memory>
#include <optional>
#include <variant>

#include "Platform/Foundation/UUID.h"
#include "net/Channel.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

// The most bytes one recorded message may hold; larger messages are relayed but not recorded.
inline constexpr std::size_t kWebSocketMaxRecordedMessageSize = 16 * 1024 * 1024;

class WebSocketWriter final : public ChannelHandler {
public:
    struct Ready {};
    // A fragmented message under way: its payload so far, or nothing once it outgrew the cap.
    struct AwaitingLastFrame {
        std::optional<ByteBuffer> payload;
    };
    using State = std::variant<Ready, AwaitingLastFrame>;

    WebSocketWriter(std::shared_ptr<Channel> peerChannel, std::shared_ptr<Proxy> proxy, Target target,
                    RequestHead requestHead, foundation::UUID uuid = foundation::UUID());

    MessageKinds inboundIn() const override { return kindBit(MessageKind::webSocketFrame); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::webSocketFrame); }
    MessageKinds outboundIn() const override { return kindBit(MessageKind::webSocketFrame); }
    MessageKinds outboundOut() const override { return kindBit(MessageKind::webSocketFrame); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

    const foundation::UUID& uuid() const { return uuid_; }

private:
    void record(WebSocketFrame& frame, State& state, bool isFromClient);
    void report(const ByteBuffer& payload, bool isFromClient);

    std::shared_ptr<Channel> peerChannel_;
    std::shared_ptr<Proxy> proxy_;
    Target target_;
    RequestHead requestHead_;
    foundation::UUID uuid_;
    State readState_ = Ready{};
    State writeState_ = Ready{};
};

}  // namespace wirepath
