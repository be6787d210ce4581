#pragma once
// Passes every error of the upstream channel on, so the glue handler behind it closes the client too (or
// lets Connector answer it). A failed TLS handshake with the origin is logged where the connection is made
// (Connector), with the origin and the reason.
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
