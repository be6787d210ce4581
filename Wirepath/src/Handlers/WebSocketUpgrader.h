#pragma once
// Follows each request and response exchange of a client connection and, when the origin accepts a
// WebSocket upgrade with 101, switches both channels from HTTP messages to WebSocket frames
// (switchToWebSocketFrames), installing a WebSocketWriter, and then leaves. It removes every
// "sec-websocket-extensions" request header, so no extension is negotiated through the proxy.
// In: request parts, passed on (a part its state does not expect is logged and dropped).
// Out: response parts, passed on likewise; only a response's end is flushed. An origin may answer
// before the request has ended (a 413 or 401 to an upload): that response passes as an ordinary
// one, and the rest of the request still goes on to the origin.
// While the pipelines are being switched everything that reaches it is held, and replayed when it
// leaves: reads into the new frame decoder first, then writes toward the client's socket.
// Sits on the client channel right after the IdleChannelCloser, ahead of every handler that edits
// or records requests. Runs on its channel's loop, which the upstream channel shares; no locking.

#include <memory>
#include <variant>
#include <vector>

#include "net/Channel.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class WebSocketUpgrader final : public ChannelHandler {
public:
    struct AwaitingRequest {};
    struct SendingRequest {
        RequestHead requestHead;
        bool requestedUpgrade = false;
        // The origin has already answered in full; the request's end closes the exchange.
        bool isAnswered = false;
    };
    struct AwaitingResponse {
        RequestHead requestHead;
        bool requestedUpgrade = false;
    };
    struct ReceivingResponse {
        RequestHead requestHead;
        bool isUpgraded = false;
        // False while an early answer passes and the request is still being sent.
        bool requestEnded = true;
    };
    // A write held while upgrading keeps its promise, which the replay hands on.
    struct HeldWrite {
        Message message;
        Promise<void> promise;
    };
    struct Upgrading {
        std::vector<Message> pendingReads;
        std::vector<HeldWrite> pendingWrites;
    };
    using State = std::variant<AwaitingRequest, SendingRequest, AwaitingResponse, ReceivingResponse, Upgrading>;

    WebSocketUpgrader(std::shared_ptr<Channel> peerChannel, std::shared_ptr<Proxy> proxy, Target target);

    // A "connection" field lists "upgrade" and the first token of the "upgrade" fields is "websocket".
    static bool isWebSocketUpgrade(const HttpHeaders& headers);

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

    const State& state() const { return state_; }

private:
    void upgradePipelines(ChannelHandlerContext& ctx, RequestHead requestHead, Promise<void> promise);
    void logIncorrectState();

    std::shared_ptr<Channel> peerChannel_;
    std::shared_ptr<Proxy> proxy_;
    Target target_;
    State state_ = AwaitingRequest{};
    bool interimResponse_ = false;
};

}  // namespace wirepath
