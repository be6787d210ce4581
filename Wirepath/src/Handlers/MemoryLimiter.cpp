#include "Handlers/MemoryLimiter.h"

#include "Memory.h"
#include "ProxyLog.h"
#include "net/Channel.h"

namespace wirepath {

MemoryLimiter::MemoryLimiter(std::shared_ptr<Proxy> proxy, RemainingMemory remainingMemory)
    : proxy_(std::move(proxy)), remainingMemory_(remainingMemory ? std::move(remainingMemory) : Memory::remainingBytes) {}

void MemoryLimiter::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto* child = std::get_if<ChildChannel>(&message);
    auto options = proxy_->options();
    if (!child || !options->memoryLimitEnabled) return ctx.fireChannelRead(std::move(message));
    auto remaining = remainingMemory_();
    if (remaining && *remaining < options->memoryMarginBytes) {
        auto address = (*child)->remoteAddress();
        logEvent(*proxy_, LogEvent::memoryUsageAtLimit, address ? std::optional(address->description()) : std::nullopt);
        return;
    }
    ctx.fireChannelRead(std::move(message));
}

}  // namespace wirepath
