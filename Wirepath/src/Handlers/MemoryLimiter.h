#pragma once
// Refuses accepted connections while the process's remaining memory is below
// `memoryMarginBytes` (with `memoryLimitEnabled`), logging memoryUsageAtLimit. An unreadable
// figure refuses nothing. A refused connection is not passed on, and the server bootstrap closes it.
// In: ChildChannel. Out: ChildChannel. On the listening channel, after ChannelLimiter.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class MemoryLimiter final : public ChannelHandler {
public:
    using RemainingMemory = std::function<std::optional<std::int64_t>()>;
    // `remainingMemory` is Memory::remainingBytes unless a test gives another source.
    explicit MemoryLimiter(std::shared_ptr<Proxy> proxy, RemainingMemory remainingMemory = {});

    MessageKinds inboundIn() const override { return kindBit(MessageKind::childChannel); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::childChannel); }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

private:
    std::shared_ptr<Proxy> proxy_;
    RemainingMemory remainingMemory_;
};

}  // namespace wirepath
