#include "Handlers/RequestWriter.h"

#include "Handlers/ResponseWriter.h"
#include "TransactionCoordinator.h"
#include "net/http/HttpServerProtocolErrorHandler.h"

namespace wirepath {

RequestWriter::RequestWriter(std::shared_ptr<RecordingHost> host, std::optional<SocketAddress> remoteAddress,
                             Target target, std::shared_ptr<ResponseWriter> responseWriter)
    : host_(std::move(host)),
      remoteAddress_(std::move(remoteAddress)),
      target_(std::move(target)),
      responseWriter_(std::move(responseWriter)) {}

RequestWriter::RequestWriter(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> remoteAddress, Target target,
                             std::shared_ptr<ResponseWriter> responseWriter)
    : RequestWriter(std::make_shared<ProxyRecordingHost>(std::move(proxy)), std::move(remoteAddress), std::move(target),
                    std::move(responseWriter)) {}

void RequestWriter::handlerAdded(ChannelHandlerContext& ctx) { context_ = &ctx; }
void RequestWriter::handlerRemoved(ChannelHandlerContext&) { context_ = nullptr; }

void RequestWriter::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* sending = std::get_if<SendingRequest>(&state_);
    bool passesOn = std::visit(
        overloaded{
            [&](const RequestHead& head) {
                if (sending) return false;
                auto coordinator = std::make_shared<TransactionCoordinator>(host_, remoteAddress_, target_);
                std::weak_ptr<RequestWriter> weakSelf = weak_from_this();
                coordinator->onRequestBacklogChanged([weakSelf](std::size_t before, std::size_t after) {
                    if (auto self = weakSelf.lock()) self->backlog_.waitingBytesChanged(before, after, self->context_);
                });
                coordinator->requestHead(recordedHead(head), ctx);
                responseWriter_->awaitResponse(coordinator);
                state_ = SendingRequest{std::move(coordinator)};
                return true;
            },
            [&](const ByteBuffer& part) {
                if (!sending) return false;
                sending->coordinator->requestBody(part, ctx);
                return true;
            },
            [&](const RequestEnd& end) {
                if (!sending) return false;
                auto coordinator = std::move(sending->coordinator);
                coordinator->requestEnd(recordedTrailers(end.trailers), ctx);
                state_ = Ready{};
                return true;
            },
            [](const auto&) { return true; },
        },
        message);
    if (!passesOn) return logIncorrectState();
    ctx.fireChannelRead(std::move(message));
}

// The client's leaving reaches the transaction under way also after its request ended, so that a response
// it gave up is told apart from one its origin broke off.
std::shared_ptr<TransactionCoordinator> RequestWriter::currentCoordinator() const {
    if (auto* sending = std::get_if<SendingRequest>(&state_)) return sending->coordinator;
    return responseWriter_->coordinator();
}

void RequestWriter::channelInactive(ChannelHandlerContext& ctx) {
    if (auto coordinator = currentCoordinator()) {
        // A request the decoder refused was answered 400 and the connection closed, maybe before the error got here.
        if (auto refusal = HttpServerProtocolErrorHandler::refusalIn(ctx.pipeline())) coordinator->connectionFailed(refusal, ctx);
        coordinator->connectionClosed(ctx);
    }
    ctx.fireChannelInactive();
}

void RequestWriter::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    if (auto coordinator = currentCoordinator()) coordinator->connectionFailed(error, ctx);
    ctx.fireErrorCaught(std::move(error));
}

void RequestWriter::read(ChannelHandlerContext& ctx) {
    if (backlog_.holdsRead(ctx)) return;
    ctx.read();
}

void RequestWriter::logIncorrectState() { logEvent(*host_, LogEvent::requestWriterIncorrectState, target_.host); }

}  // namespace wirepath
