#pragma once
// Answers a request that cannot be parsed: when an HTTP decoding error arrives and no response is
// under way, it writes "400 Bad Request" with "Connection: close" and "Content-Length: 0", then
// closes the channel once that is written. The error is passed on either way.
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include "net/Pipeline.h"

namespace wirepath {

class HttpServerProtocolErrorHandler final : public ChannelHandler {
public:
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

private:
    bool responseInProgress_ = false;
    bool answered_ = false;
};

}  // namespace wirepath
