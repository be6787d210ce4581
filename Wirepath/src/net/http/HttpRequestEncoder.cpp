#include "net/http/HttpRequestEncoder.h"

#include <algorithm>
#include <array>

#include "net/http/HttpError.h"
#include "net/http/HttpFraming.h"

namespace wirepath {

namespace {
// Methods whose requests rarely carry a body: no chunked framing is added for them.
constexpr std::array<std::string_view, 6> kBodylessMethods{"GET", "HEAD", "DELETE", "OPTIONS", "TRACE", "CONNECT"};
}  // namespace

void HttpRequestEncoder::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    std::visit(overloaded{
                   [&](RequestHead& head) {
                       if (detail::hasLineBreak(head.method) || detail::hasLineBreak(head.uri) ||
                           detail::headersHaveLineBreak(head.headers)) {
                           if (promise) promise.fail(makeError(HttpErrc::invalidCharacterInHead));
                           else ctx.fireErrorCaught(makeError(HttpErrc::invalidCharacterInHead));
                           return;
                       }
                       bool http11 = head.version.major > 1 || (head.version.major == 1 && head.version.minor >= 1);
                       chunked_ = detail::isChunked(head.headers);
                       std::string out = head.method + " " + head.uri + " " + detail::versionText(head.version) + "\r\n";
                       detail::appendHeaders(out, head.headers);
                       bool bodyless = std::find(kBodylessMethods.begin(), kBodylessMethods.end(), head.method) != kBodylessMethods.end();
                       if (http11 && !bodyless && !head.headers.contains("content-length") &&
                           !head.headers.contains("transfer-encoding")) {
                           out += "transfer-encoding: chunked\r\n";
                           chunked_ = true;
                       }
                       out += "\r\n";
                       ctx.write(ByteBuffer::copyOf(out), std::move(promise));
                   },
                   [&](ByteBuffer& body) {
                       if (chunked_) detail::writeChunk(ctx, std::move(body), std::move(promise));
                       else ctx.write(std::move(body), std::move(promise));
                   },
                   [&](RequestEnd& end) {
                       if (chunked_) detail::writeLastChunk(ctx, end.trailers, std::move(promise));
                       else ctx.write(ByteBuffer(), std::move(promise));
                       chunked_ = false;
                   },
                   [&](auto&) { ctx.write(std::move(message), std::move(promise)); },
               },
               message);
}

}  // namespace wirepath
