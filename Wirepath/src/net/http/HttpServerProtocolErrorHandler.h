#pragma once
// Answers a request that cannot be parsed: when an HTTP decoding error arrives and no response is
// under way, it writes "400 Bad Request" with "Connection: close" and "Content-Length: 0", then
// closes the channel once that is written. The error is passed on either way. That close may come
// before the error has travelled on, so the recording asks refusal() when the channel goes.
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include "net/Pipeline.h"

namespace wirepath {

class HttpServerProtocolErrorHandler final : public ChannelHandler {
public:
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

    // The decoding error this handler answered with its 400; none when it answered nothing.
    const std::exception_ptr& refusal() const { return refusal_; }
    // The same, for the handler in `pipeline` (none without one).
    static std::exception_ptr refusalIn(Pipeline& pipeline);

private:
    bool responseInProgress_ = false;
    bool answered_ = false;
    std::exception_ptr refusal_;
};

}  // namespace wirepath
