#pragma once
// Logs a failed TLS handshake with the origin (tlsHandshakeFailed, with the upstream's remote
// address) and passes every error on, so the glue handler behind it closes the client too.
// In: response parts, passed on unchanged. On the upstream channel, ahead of its GlueHandler.

#include <memory>

#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class ErrorHandler final : public ChannelHandler {
public:
    explicit ErrorHandler(std::shared_ptr<Proxy> proxy) : proxy_(std::move(proxy)) {}

    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;

private:
    std::shared_ptr<Proxy> proxy_;
};

}  // namespace wirepath
