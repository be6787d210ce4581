#include "Handlers/ErrorHandler.h"

namespace wirepath {

void ErrorHandler::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) { ctx.fireErrorCaught(std::move(error)); }

}  // namespace wirepath
