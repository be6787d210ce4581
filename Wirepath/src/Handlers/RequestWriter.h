#pragma once
// Starts the record of each request: one TransactionCoordinator per request head, handed to the
// connection's ResponseWriter (in request order, for pipelined requests), fed every request part.
// In: request parts, passed on unchanged. On the client channel, ahead of its GlueHandler.

#include <memory>

#include "Handlers/ResponseWriter.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class RequestWriter final : public ChannelHandler {
public:
    RequestWriter(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> remoteAddress, Target target,
                  std::shared_ptr<ResponseWriter> responseWriter);

    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

private:
    std::shared_ptr<Proxy> proxy_;
    std::optional<SocketAddress> remoteAddress_;
    Target target_;
    std::shared_ptr<ResponseWriter> responseWriter_;
    std::shared_ptr<TransactionCoordinator> current_;
};

}  // namespace wirepath
