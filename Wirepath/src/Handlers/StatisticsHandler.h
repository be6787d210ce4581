#pragma once
// Reports one upstream connection to the delegate: didOpenConnection when added, running byte
// totals (didUpdateConnection) after each read and write, didCloseConnection when it leaves.
// The bytes are counted at its place, behind the TLS client: HTTP bytes, not wire bytes.
// In: ByteBuffer. Out: ByteBuffer. First of the upstream channel's handlers after its initializer's.

#include <cstdint>
#include <memory>

#include "Platform/Foundation/UUID.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class StatisticsHandler final : public ChannelHandler {
public:
    explicit StatisticsHandler(std::shared_ptr<Proxy> proxy) : proxy_(std::move(proxy)) {}

    MessageKinds inboundIn() const override { return kindBit(MessageKind::bytes); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }
    MessageKinds outboundIn() const override { return kindBit(MessageKind::bytes); }
    MessageKinds outboundOut() const override { return kindBit(MessageKind::bytes); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

private:
    void reportTotals();

    std::shared_ptr<Proxy> proxy_;
    foundation::UUID uuid_;
    std::int64_t bytesIn_ = 0;
    std::int64_t bytesOut_ = 0;
};

}  // namespace wirepath
