#pragma once
// Refuses accepted connections while `channelLimit` of them are open (with `channelLimitEnabled`),
// logging channelCountAtLimit. A refused connection is not passed on, and the server bootstrap
// closes it at once. Each connection passed on is counted until its close completes.
// In: ChildChannel. Out: ChildChannel. First on the listening channel; the count is touched only
// on the listening channel's loop (close completions from other loops are moved there).
// When the last connection of a burst of at least kTrimAfterConnections closes, the memory the
// allocator keeps free is handed back to the system, so a busy spell leaves no lasting footprint.

#include <cstdint>
#include <memory>

#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

class ChannelLimiter final : public ChannelHandler {
public:
    explicit ChannelLimiter(std::shared_ptr<Proxy> proxy) : proxy_(std::move(proxy)) {}

    MessageKinds inboundIn() const override { return kindBit(MessageKind::childChannel); }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::childChannel); }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

    std::int64_t connectionCount() const { return connectionCount_; }

    static constexpr std::int64_t kTrimAfterConnections = 32;

private:
    std::shared_ptr<Proxy> proxy_;
    std::int64_t connectionCount_ = 0;
    std::int64_t peakSinceTrim_ = 0;
};

}  // namespace wirepath
