#include "ProxyAnswer.h"

#include "net/Pipeline.h"

namespace wirepath {

ProxyAnswer ProxyAnswer::make(int status, const std::string& reason) {
    ResponseHead head{.version = {1, 1}, .status = status, .reason = std::string(standardReason(status)), .headers = {}};
    const std::string body = reason.empty() ? std::string() : reason + "\n";
    if (!body.empty()) head.headers.add("Content-Type", "text/plain; charset=utf-8");
    head.headers.add("Content-Length", std::to_string(body.size()));
    head.headers.add("Connection", "close");
    return {std::move(head), ByteBuffer::copyOf(body)};
}

void ProxyAnswer::send(ChannelHandlerContext& ctx) && {
    const bool hasBody = body.readableBytes() > 0;
    ctx.write(std::move(head));
    if (hasBody) ctx.write(std::move(body));
    auto written = ctx.makePromise();
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    written.future().whenComplete([context, channel](const Result<void>&) { context->close(); });
    ctx.writeAndFlush(ResponseEnd{}, written);
}

}  // namespace wirepath
