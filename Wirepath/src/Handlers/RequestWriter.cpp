#include "Handlers/RequestWriter.h"

#include "ProxyLog.h"
#include "net/Channel.h"

namespace wirepath {

RequestWriter::RequestWriter(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> remoteAddress, Target target,
                             std::shared_ptr<ResponseWriter> responseWriter)
    : proxy_(std::move(proxy)),
      remoteAddress_(std::move(remoteAddress)),
      target_(std::move(target)),
      responseWriter_(std::move(responseWriter)) {}

void RequestWriter::channelRead(ChannelHandlerContext& ctx, Message message) {
    std::visit(overloaded{
                   [&](const RequestHead& head) {
                       current_ = std::make_shared<TransactionCoordinator>(proxy_, ctx.channel().localAddress(),
                                                                           remoteAddress_, target_);
                       responseWriter_->expectResponse(current_);
                       current_->requestHead(head);
                   },
                   [&](const ByteBuffer& bytes) {
                       if (current_) current_->requestBody(bytes);
                       else logEvent(*proxy_, LogEvent::requestWriterIncorrectState, target_.host);
                   },
                   [&](const RequestEnd& end) {
                       if (current_) current_->requestEnd(end);
                       else logEvent(*proxy_, LogEvent::requestWriterIncorrectState, target_.host);
                       current_.reset();
                   },
                   [](const auto&) {},
               },
               message);
    ctx.fireChannelRead(std::move(message));
}

}  // namespace wirepath
