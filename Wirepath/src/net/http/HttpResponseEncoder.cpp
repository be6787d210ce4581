#include "net/http/HttpResponseEncoder.h"

#include "net/http/HttpError.h"
#include "net/http/HttpFraming.h"

namespace wirepath {

namespace {
bool statusAllowsBody(int status) { return status >= 200 && status != 204 && status != 304; }
}  // namespace

void HttpResponseEncoder::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    std::visit(overloaded{
                   [&](ResponseHead& head) {
                       std::string_view reason = relayedReason(head.status, head.reason);
                       if (detail::headersHaveLineBreak(head.headers)) {
                           if (promise) promise.fail(makeError(HttpErrc::invalidCharacterInHead));
                           else ctx.fireErrorCaught(makeError(HttpErrc::invalidCharacterInHead));
                           return;
                       }
                       bool http11 = head.version.major > 1 || (head.version.major == 1 && head.version.minor >= 1);
                       chunked_ = detail::isChunked(head.headers);
                       std::string out = detail::versionText(head.version) + " " + std::to_string(head.status) + " ";
                       out += reason;
                       out += "\r\n";
                       detail::appendHeaders(out, head.headers);
                       if (http11 && statusAllowsBody(head.status) && !head.headers.contains("content-length") &&
                           !head.headers.contains("transfer-encoding")) {
                           out += "transfer-encoding: chunked\r\n";
                           chunked_ = true;
                       }
                       if (!statusAllowsBody(head.status)) chunked_ = false;
                       out += "\r\n";
                       ctx.write(ByteBuffer::copyOf(out), std::move(promise));
                   },
                   [&](ByteBuffer& body) {
                       if (chunked_) detail::writeChunk(ctx, std::move(body), std::move(promise));
                       else ctx.write(std::move(body), std::move(promise));
                   },
                   [&](ResponseEnd& end) {
                       if (chunked_) detail::writeLastChunk(ctx, end.trailers, std::move(promise));
                       else ctx.write(ByteBuffer(), std::move(promise));
                       chunked_ = false;
                   },
                   [&](auto&) { ctx.write(std::move(message), std::move(promise)); },
               },
               message);
}

}  // namespace wirepath
