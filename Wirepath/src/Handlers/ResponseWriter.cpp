#include "Handlers/ResponseWriter.h"

#include "TransactionCoordinator.h"

namespace wirepath {

ResponseWriter::ResponseWriter(std::shared_ptr<RecordingHost> host, std::string hostName)
    : host_(std::move(host)), hostName_(std::move(hostName)) {}

ResponseWriter::ResponseWriter(std::shared_ptr<Proxy> proxy, std::string hostName)
    : ResponseWriter(std::make_shared<ProxyRecordingHost>(std::move(proxy)), std::move(hostName)) {}

void ResponseWriter::handlerAdded(ChannelHandlerContext& ctx) { context_ = &ctx; }
void ResponseWriter::handlerRemoved(ChannelHandlerContext&) { context_ = nullptr; }

void ResponseWriter::awaitResponse(std::shared_ptr<TransactionCoordinator> coordinator) {
    if (!std::holds_alternative<Ready>(state_)) return logIncorrectState();
    std::weak_ptr<ResponseWriter> weakSelf = weak_from_this();
    coordinator->onResponseBacklogChanged([weakSelf](std::size_t before, std::size_t after) {
        if (auto self = weakSelf.lock()) self->backlog_.waitingBytesChanged(before, after, self->context_);
    });
    state_ = AwaitingResponse{std::move(coordinator)};
}

void ResponseWriter::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* receiving = std::get_if<ReceivingResponse>(&state_);
    bool passesOn = std::visit(
        overloaded{
            [&](const ResponseHead& head) {
                auto* awaiting = std::get_if<AwaitingResponse>(&state_);
                if (!awaiting) return false;
                auto coordinator = std::move(awaiting->coordinator);
                coordinator->responseHead(recordedHead(head), ctx);
                state_ = ReceivingResponse{std::move(coordinator)};
                return true;
            },
            [&](const ByteBuffer& part) {
                if (!receiving) return false;
                receiving->coordinator->responseBody(part, ctx);
                return true;
            },
            [&](const ResponseEnd& end) {
                if (!receiving) return false;
                auto coordinator = std::move(receiving->coordinator);
                coordinator->responseEnd(recordedTrailers(end.trailers), ctx);
                state_ = Ready{};
                return true;
            },
            [](const auto&) { return true; },
        },
        message);
    if (!passesOn) return logIncorrectState();
    ctx.fireChannelRead(std::move(message));
}

std::shared_ptr<TransactionCoordinator> ResponseWriter::coordinator() const {
    if (auto* awaiting = std::get_if<AwaitingResponse>(&state_)) return awaiting->coordinator;
    if (auto* receiving = std::get_if<ReceivingResponse>(&state_)) return receiving->coordinator;
    return nullptr;
}

void ResponseWriter::channelInactive(ChannelHandlerContext& ctx) {
    if (auto coordinator = this->coordinator()) coordinator->connectionClosed(ctx);
    ctx.fireChannelInactive();
}

void ResponseWriter::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    if (auto coordinator = this->coordinator()) coordinator->connectionFailed(error, ctx);
    ctx.fireErrorCaught(std::move(error));
}

void ResponseWriter::read(ChannelHandlerContext& ctx) {
    if (backlog_.holdsRead(ctx)) return;
    ctx.read();
}

void ResponseWriter::logIncorrectState() { logEvent(*host_, LogEvent::responseWriterIncorrectState, hostName_); }

}  // namespace wirepath
