#include "net/http/HttpServerProtocolErrorHandler.h"

#include "net/Channel.h"
#include "net/http/HttpError.h"

namespace wirepath {

void HttpServerProtocolErrorHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (std::holds_alternative<ResponseHead>(message)) {
        responseInProgress_ = true;
    } else if (std::holds_alternative<ResponseEnd>(message)) {
        responseInProgress_ = false;
    }
    ctx.write(std::move(message), std::move(promise));
}

void HttpServerProtocolErrorHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    if (isHttpError(error) && !responseInProgress_ && !answered_) {
        answered_ = true;
        refusal_ = error;
        ResponseHead head{{1, 1}, 400, "Bad Request", {{"Connection", "close"}, {"Content-Length", "0"}}};
        ctx.write(std::move(head));
        auto written = ctx.makePromise();
        ctx.writeAndFlush(ResponseEnd{}, written);
        written.future().whenComplete([channel = ctx.channelPtr()](const Result<void>&) { channel->close(CloseMode::all); });
    }
    ctx.fireErrorCaught(std::move(error));
}

std::exception_ptr HttpServerProtocolErrorHandler::refusalIn(Pipeline& pipeline) {
    auto handler = pipeline.find<HttpServerProtocolErrorHandler>();
    return handler ? handler->refusal() : nullptr;
}

}  // namespace wirepath
