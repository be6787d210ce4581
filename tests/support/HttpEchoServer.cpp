#include "support/HttpEchoServer.h"

#include "net/Bootstrap.h"
#include "net/Pipeline.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "net/http/HttpServerPipelineHandler.h"
#include "net/http/HttpServerProtocolErrorHandler.h"

namespace wirepath::test {

namespace {

class EchoResponder final : public ChannelHandler {
public:
    void channelRead(ChannelHandlerContext& ctx, Message message) override {
        std::visit(overloaded{
                       [&](RequestHead& head) {
                           head_ = std::move(head);
                           body_ = ByteBuffer::copyOf(head_.method + " " + head_.uri + "\n");
                       },
                       [&](ByteBuffer& bytes) { body_.writeBuffer(bytes); },
                       [&](RequestEnd&) { respond(ctx); },
                       [&](auto&) {},
                   },
                   message);
    }

private:
    void respond(ChannelHandlerContext& ctx) {
        bool chunked = head_.uri.starts_with("/chunked/");
        bool keepAlive = keepsAlive(head_.version, head_.headers);
        ResponseHead response{{1, 1}, 200, "OK", {{"Content-Type", "text/plain"}}};
        if (!chunked) response.headers.add("Content-Length", std::to_string(body_.readableBytes()));
        if (!keepAlive) response.headers.add("Connection", "close");
        ctx.write(std::move(response));
        if (head_.method != "HEAD") ctx.write(std::move(body_));
        auto ended = ctx.makePromise();
        ctx.writeAndFlush(ResponseEnd{}, ended);
        if (!keepAlive) ended.future().whenComplete([channel = ctx.channelPtr()](const Result<void>&) { channel->close(); });
        body_ = ByteBuffer();
    }

    RequestHead head_;
    ByteBuffer body_;
};

}  // namespace

HttpEchoServer::HttpEchoServer() {
    auto accepted = accepted_;
    auto bound = ServerBootstrap(group_)
                     .childInitializer([accepted](Channel& channel) {
                         ++*accepted;
                         return channel.pipeline().addHandlers({
                             std::make_shared<HttpResponseEncoder>(),
                             std::make_shared<HttpRequestDecoder>(),
                             std::make_shared<HttpServerPipelineHandler>(),
                             std::make_shared<HttpServerProtocolErrorHandler>(),
                             std::make_shared<EchoResponder>(),
                         });
                     })
                     .bind(*SocketAddress::fromLiteral("127.0.0.1", 0))
                     .wait();
    port_ = bound->localAddress()->port;
}

HttpEchoServer::~HttpEchoServer() { group_.shutdownGracefully(); }

}  // namespace wirepath::test
