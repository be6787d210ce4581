#include "CertificateDownload.h"

#include "ProxyLog.h"
#include "SSLServerBuilder.h"
#include "net/ByteBuffer.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

bool sendCACertificate(ChannelHandlerContext& ctx, Proxy& proxy) {
    foundation::Data der;
    try {
        der = proxy.sslServerBuilder().caCertificateData();
    } catch (...) {
        logEvent(proxy, LogEvent::cannotWriteCaCert);
        return false;
    }
    ByteBuffer body(5000);
    body.writeBytes(std::span<const std::uint8_t>(der));
    ResponseHead head{.version = {1, 1}, .status = 200, .reason = "OK",
                      .headers = {{"Content-Length", std::to_string(der.size())}, {"Connection", "close"}}};
    ctx.write(std::move(head));
    ctx.write(std::move(body));
    auto written = ctx.makePromise();
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    written.future().whenComplete([context, channel](const Result<void>&) { context->close(); });
    ctx.writeAndFlush(ResponseEnd{}, written);
    logEvent(proxy, LogEvent::caCertResponse);
    return true;
}

}  // namespace wirepath
