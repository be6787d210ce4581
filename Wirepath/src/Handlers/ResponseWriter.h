#pragma once
// Finishes the record of each exchange: the response parts go to the TransactionCoordinator of the
// oldest request still waiting for its response.
// In: response parts, passed on unchanged. On the upstream channel, behind the response decoder.

#include <deque>
#include <memory>
#include <string>

#include "TransactionCoordinator.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class ResponseWriter final : public ChannelHandler {
public:
    ResponseWriter(std::shared_ptr<Proxy> proxy, std::string host) : proxy_(std::move(proxy)), host_(std::move(host)) {}

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kHttpResponseParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

    // From RequestWriter, in request order.
    void expectResponse(std::shared_ptr<TransactionCoordinator> coordinator);

private:
    std::shared_ptr<Proxy> proxy_;
    std::string host_;
    std::deque<std::shared_ptr<TransactionCoordinator>> waiting_;
};

}  // namespace wirepath
