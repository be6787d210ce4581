#include "Handlers/ErrorHandler.h"

#include "ProxyLog.h"
#include "net/Channel.h"
#include "net/TlsError.h"

namespace wirepath {

void ErrorHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    if (errorIs(error, TlsError::handshakeFailed)) {
        auto address = ctx.channel().remoteAddress();
        logEvent(*proxy_, LogEvent::tlsHandshakeFailed, address ? std::optional(address->description()) : std::nullopt);
    }
    ctx.fireErrorCaught(std::move(error));
}

}  // namespace wirepath
