#include "net/WebSocketProtocolErrorHandler.h"

#include "net/NetError.h"
#include "net/WebSocketFrameCodec.h"

namespace wirepath {

void WebSocketProtocolErrorHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    std::optional<std::error_code> code = errorCodeOf(error);
    if (code && code->category() == webSocketFrameErrorCategory() && !closing_) {
        closing_ = true;
        std::uint16_t status = closeCode(static_cast<WebSocketFrameError>(code->value()));
        WebSocketFrame close;
        close.opcode = static_cast<std::uint8_t>(WebSocketOpcode::close);
        close.payload.writeInteger(status);
        Promise<void> written = ctx.makePromise();
        written.future().whenComplete(
            [context = ctx.shared_from_this()](const Result<void>&) { context->close(CloseMode::all); });
        ctx.writeAndFlush(std::move(close), written);
    }
    ctx.fireErrorCaught(std::move(error));
}

}  // namespace wirepath
