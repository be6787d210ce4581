#include "Handlers/WebSocketUpgrader.h"

#include <algorithm>

#include "Handlers/WebSocketWriter.h"
#include "PipelineAssembly.h"
#include "ProxyLog.h"
#include "net/NetError.h"

namespace wirepath {

namespace {
std::exception_ptr droppedWrite() {
    return std::make_exception_ptr(std::logic_error("the WebSocket upgrader dropped a response part out of order"));
}
}  // namespace

WebSocketUpgrader::WebSocketUpgrader(std::shared_ptr<Channel> peerChannel, std::shared_ptr<Proxy> proxy, Target target)
    : peerChannel_(std::move(peerChannel)), proxy_(std::move(proxy)), target_(std::move(target)) {}

bool WebSocketUpgrader::isWebSocketUpgrade(const HttpHeaders& headers) {
    auto connection = headers.tokens("connection");
    if (std::find(connection.begin(), connection.end(), "upgrade") == connection.end()) return false;
    // Only the first protocol counts: "websocket, h2c" upgrades, "h2c, websocket" does not.
    auto upgrade = headers.tokens("upgrade");
    return !upgrade.empty() && upgrade.front() == "websocket";
}

void WebSocketUpgrader::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (auto* upgrading = std::get_if<Upgrading>(&state_)) {
        upgrading->pendingReads.push_back(std::move(message));
        return;
    }
    if (auto* head = std::get_if<RequestHead>(&message)) {
        if (!std::holds_alternative<AwaitingRequest>(state_)) return logIncorrectState();
        head->headers.remove("sec-websocket-extensions");
        state_ = SendingRequest{*head, isWebSocketUpgrade(head->headers), false};
    } else if (auto* early = std::get_if<ReceivingResponse>(&state_); early && !early->requestEnded) {
        // The rest of a request the origin has begun to answer.
        if (std::holds_alternative<RequestEnd>(message)) early->requestEnded = true;
    } else if (std::holds_alternative<RequestEnd>(message)) {
        auto* sending = std::get_if<SendingRequest>(&state_);
        if (!sending) return logIncorrectState();
        if (sending->isAnswered) state_ = AwaitingRequest{};
        else state_ = AwaitingResponse{std::move(sending->requestHead), sending->requestedUpgrade};
    } else if (!std::holds_alternative<SendingRequest>(state_)) {
        return logIncorrectState();
    }
    ctx.fireChannelRead(std::move(message));
}

void WebSocketUpgrader::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (auto* upgrading = std::get_if<Upgrading>(&state_)) {
        upgrading->pendingWrites.push_back({std::move(message), std::move(promise)});
        return;
    }
    // A 1xx answer (100 Continue) comes ahead of the final response and changes nothing here.
    if (auto* head = std::get_if<ResponseHead>(&message); head && isInterimStatus(head->status)) {
        interimResponse_ = true;
        return ctx.write(std::move(message), std::move(promise));
    }
    if (std::holds_alternative<ResponseEnd>(message) && std::exchange(interimResponse_, false)) {
        return ctx.writeAndFlush(std::move(message), std::move(promise));
    }
    if (auto* head = std::get_if<ResponseHead>(&message)) {
        if (auto* sending = std::get_if<SendingRequest>(&state_); sending && !sending->isAnswered) {
            // An answer before the request's end is never an accepted upgrade.
            state_ = ReceivingResponse{std::move(sending->requestHead), false, false};
            return ctx.write(std::move(message), std::move(promise));
        }
        auto* awaiting = std::get_if<AwaitingResponse>(&state_);
        if (!awaiting) {
            logIncorrectState();
            return promise.fail(droppedWrite());
        }
        bool isUpgraded = awaiting->requestedUpgrade && head->status == 101 && isWebSocketUpgrade(head->headers);
        state_ = ReceivingResponse{std::move(awaiting->requestHead), isUpgraded, true};
        return ctx.write(std::move(message), std::move(promise));
    }
    auto* receiving = std::get_if<ReceivingResponse>(&state_);
    if (!receiving) {
        logIncorrectState();
        return promise.fail(droppedWrite());
    }
    if (!std::holds_alternative<ResponseEnd>(message)) return ctx.write(std::move(message), std::move(promise));
    if (!receiving->isUpgraded) {
        if (receiving->requestEnded) state_ = AwaitingRequest{};
        else state_ = SendingRequest{std::move(receiving->requestHead), false, true};
        return ctx.writeAndFlush(std::move(message), std::move(promise));
    }
    // From here on nothing passes: the end of the 101 goes out through the HTTP encoder still in place.
    RequestHead requestHead = std::move(receiving->requestHead);
    state_ = Upgrading{};
    ctx.writeAndFlush(std::move(message));
    // This end comes from the upstream's second response decoder, which decodes the 101 as the
    // interceptor re-serialized it, while the first decoder is still passing the 101's own end on
    // through the response handlers. The switch waits until that has unwound: removed any earlier,
    // those handlers would let that end through to the client's socket, past its HTTP encoder.
    ctx.eventLoop().execute([this, context = ctx.shared_from_this(), requestHead = std::move(requestHead),
                             promise = std::move(promise)]() mutable {
        upgradePipelines(*context, std::move(requestHead), std::move(promise));
    });
}

void WebSocketUpgrader::upgradePipelines(ChannelHandlerContext& ctx, RequestHead requestHead, Promise<void> promise) {
    auto recorder = std::make_shared<WebSocketWriter>(peerChannel_, proxy_, target_, std::move(requestHead));
    auto context = ctx.shared_from_this();
    auto proxy = proxy_;
    auto host = target_.host;
    switchToWebSocketFrames(ctx.pipeline(), peerChannel_->pipeline(), std::move(recorder))
        .whenComplete([context, proxy, host, promise](const Result<void>& switched) {
            if (switched.isSuccess()) {
                logEvent(*proxy, LogEvent::websocketUpgraded, host);
                promise.completeWith(context->pipeline().removeHandler(context));
            } else {
                logEvent(*proxy, LogEvent::websocketUpgradeFailed, host);
                context->close(CloseMode::all, promise);
            }
        });
}

void WebSocketUpgrader::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    if (auto* upgrading = std::get_if<Upgrading>(&state_)) {
        auto reads = std::move(upgrading->pendingReads);
        auto writes = std::move(upgrading->pendingWrites);
        state_ = AwaitingRequest{};
        for (auto& read : reads) ctx.fireChannelRead(std::move(read));
        if (!reads.empty()) ctx.fireChannelReadComplete();
        for (auto& held : writes) ctx.write(std::move(held.message), std::move(held.promise));
        if (!writes.empty()) ctx.flush();
    }
    ctx.leavePipeline(std::move(token));
}

void WebSocketUpgrader::logIncorrectState() { logEvent(*proxy_, LogEvent::websocketUpgraderIncorrectState, target_.host); }

}  // namespace wirepath
