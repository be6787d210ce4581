#include "Handlers/StatisticsHandler.h"

#include "net/Channel.h"

namespace wirepath {

namespace {
std::optional<std::string> text(const std::optional<SocketAddress>& address) {
    return address ? std::optional(address->description()) : std::nullopt;
}
std::int64_t sizeOf(const Message& message) {
    auto* bytes = std::get_if<ByteBuffer>(&message);
    return bytes ? static_cast<std::int64_t>(bytes->readableBytes()) : 0;
}
}  // namespace

void StatisticsHandler::handlerAdded(ChannelHandlerContext& ctx) {
    if (auto delegate = proxy_->delegate())
        delegate->didOpenConnection(uuid_, text(ctx.channel().localAddress()), text(ctx.channel().remoteAddress()));
}

void StatisticsHandler::handlerRemoved(ChannelHandlerContext&) {
    if (auto delegate = proxy_->delegate()) delegate->didCloseConnection(uuid_);
}

void StatisticsHandler::channelRead(ChannelHandlerContext& ctx, Message message) {
    bytesIn_ += sizeOf(message);
    reportTotals();
    ctx.fireChannelRead(std::move(message));
}

void StatisticsHandler::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    bytesOut_ += sizeOf(message);
    reportTotals();
    ctx.write(std::move(message), std::move(promise));
}

void StatisticsHandler::reportTotals() {
    if (auto delegate = proxy_->delegate()) delegate->didUpdateConnection(uuid_, bytesIn_, bytesOut_);
}

}  // namespace wirepath
