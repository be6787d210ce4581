#include "Handlers/ResponseWriter.h"

#include "ProxyLog.h"

namespace wirepath {

void ResponseWriter::expectResponse(std::shared_ptr<TransactionCoordinator> coordinator) {
    waiting_.push_back(std::move(coordinator));
}

void ResponseWriter::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (waiting_.empty()) {
        logEvent(*proxy_, LogEvent::responseWriterIncorrectState, host_);
        return ctx.fireChannelRead(std::move(message));
    }
    auto& coordinator = *waiting_.front();
    std::visit(overloaded{
                   [&](const ResponseHead& head) { coordinator.responseHead(head); },
                   [&](const ByteBuffer& bytes) { coordinator.responseBody(bytes); },
                   [&](const ResponseEnd& end) {
                       coordinator.responseEnd(end);
                       waiting_.pop_front();
                   },
                   [](const auto&) {},
               },
               message);
    ctx.fireChannelRead(std::move(message));
}

}  // namespace wirepath
