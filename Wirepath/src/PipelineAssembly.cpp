#include "PipelineAssembly.h"

#include "Handlers/ChannelLimiter.h"
#include "Handlers/Connector.h"
#include "Handlers/ErrorHandler.h"
#include "Handlers/GlueHandler.h"
#include "Handlers/HTTPProxyConnector.h"
#include "Handlers/IdleChannelCloser.h"
#include "Handlers/MemoryLimiter.h"
#include "Handlers/RequestEditor.h"
#include "Handlers/RequestInterceptor.h"
#include "Handlers/RequestResponder.h"
#include "Handlers/RequestWriter.h"
#include "Handlers/ResponseEditor.h"
#include "Handlers/ResponseInterceptor.h"
#include "Handlers/ResponseWriter.h"
#include "Handlers/StatisticsHandler.h"
#include "Handlers/UpstreamReadHold.h"
#include "Handlers/ValidatingSNIHandler.h"
#include "Handlers/ProxyMessageFraming.h"
#include "Handlers/WebSocketUpgrader.h"
#include "Handlers/WebSocketWriter.h"
#include "LocalResponsePlan.h"
#include "RecordingHost.h"
#include "UpstreamConnection.h"
#include "net/Socks5ClientHandler.h"
#include "net/TlsHandler.h"
#include "net/WebSocketFrameDecoder.h"
#include "net/WebSocketFrameEncoder.h"
#include "net/WebSocketProtocolErrorHandler.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpRequestEncoder.h"
#include "net/http/HttpResponseDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "net/http/HttpServerPipelineHandler.h"
#include "net/http/HttpServerProtocolErrorHandler.h"

namespace wirepath {

namespace {
Future<void> proxyGone(Channel& channel) {
    return Future<void>::failed(channel.eventLoop(), std::make_exception_ptr(std::runtime_error("the proxy is gone")));
}

template <class... Handlers> void removeEach(Pipeline& pipeline, std::vector<Future<void>>& removals) {
    (removals.push_back(pipeline.removeHandler<Handlers>()), ...);
}

// The same for handlers a connection has only on some roads.
template <class... Handlers> void removeEachPresent(Pipeline& pipeline, std::vector<Future<void>>& removals) {
    ((pipeline.find<Handlers>() ? removals.push_back(pipeline.removeHandler<Handlers>()) : void()), ...);
}

// Removes the first decoder of type D (nearest the socket), then the second when there is one. The
// first hands the bytes it holds behind the upgrade on to the handler after it: the upgrader's hold
// on the client side, the second decoder or the frame decoder on the upstream side; the second
// hands them on to the frame decoder in turn. A decoder removed from inside its own decoding
// leaves when that returns, so the second waits for the first.
template <class D> Future<void> removeDecoders(Pipeline& pipeline) {
    return pipeline.removeHandler<D>().flatMap([channel = pipeline.channel().shared_from_this()] {
        if (!channel->pipeline().find<D>()) return Future<void>::succeeded(channel->eventLoop());
        return channel->pipeline().removeHandler<D>();
    });
}
}  // namespace

ChannelOptions connectionOptions() {
    ChannelOptions options;
    options.reuseAddress = true;
    options.tcpNoDelay = true;
    options.maxMessagesPerRead = 1;
    options.receiveBuffer = {.minimum = 64, .initial = 1024, .maximum = 262144};
    return options;
}

Future<void> installListeningPipeline(Channel& listener, const std::shared_ptr<Proxy>& proxy) {
    if (!proxy) return proxyGone(listener);
    return listener.pipeline().addHandlers({
        std::make_shared<ChannelLimiter>(proxy),
        std::make_shared<MemoryLimiter>(proxy),
    });
}

Future<void> installAcceptedConnectionPipeline(Channel& client, const std::shared_ptr<Proxy>& proxy) {
    if (!proxy) return proxyGone(client);
    return client.pipeline().addHandlers({
        std::make_shared<HttpResponseEncoder>(),
        std::make_shared<HttpRequestDecoder>(),
        std::make_shared<ProxyMessageFraming>(),
        std::make_shared<HttpServerPipelineHandler>(),
        std::make_shared<HttpServerProtocolErrorHandler>(),
        std::make_shared<Connector>(proxy),
        std::make_shared<IdleChannelCloser>(proxy),
    });
}

// From the socket: Socks5ClientHandler, HttpRequestEncoder, HttpResponseDecoder, HTTPProxyConnector,
// TlsHandler. The TLS handshake runs through the tunnels set up ahead of it, its writes held until
// they stand.
Future<void> installUpstreamInitializer(Channel& upstream, const std::shared_ptr<const TlsContext>& clientContext,
                                        const UpstreamConnect& connect, EventLoop::Instant deadline) {
    const auto& destination = connect.destination;
    std::vector<std::shared_ptr<ChannelHandler>> handlers;
    if (connect.socksProxy) {
        // With a CONNECT proxy too, the SOCKS proxy carries the connection to it.
        const auto& target = connect.connectProxy ? connect.connectProxy->host : destination.host;
        auto port = connect.connectProxy ? connect.connectProxy->port : destination.port;
        handlers.push_back(std::make_shared<Socks5ClientHandler>(connectableHost(target), static_cast<int>(port), deadline));
    }
    std::optional<Future<void>> connectProxyDone;
    if (connect.connectProxy) {
        auto encoder = std::make_shared<HttpRequestEncoder>();
        auto decoder = std::make_shared<HttpResponseDecoder>();
        HttpHeaders fields;
        if (auto authorization = proxyAuthorization(*connect.connectProxy)) fields.add(authorization->first, authorization->second);
        handlers.push_back(encoder);
        handlers.push_back(decoder);
        Promise<void> handshake;
        if (connect.holdsReads) {
            handshake = Promise<void>(upstream.eventLoop());
            connectProxyDone = handshake.future();
        }
        handlers.push_back(std::make_shared<HTTPProxyConnector>(destination.host, destination.port, std::move(fields),
                                                                std::vector<std::shared_ptr<ChannelHandler>>{encoder, decoder},
                                                                deadline, std::move(handshake)));
    }
    if (connect.usesTLS) handlers.push_back(TlsHandler::client(clientContext, connect.serverName.value_or("")));
    if (connect.holdsReads) {
        handlers.push_back(std::make_shared<UpstreamReadHold>(Promise<void>(upstream.eventLoop()), connect.socksProxy.has_value(),
                                                              std::move(connectProxyDone)));
    }
    if (handlers.empty()) return Future<void>::succeeded(upstream.eventLoop());
    return upstream.pipeline().addHandlers(std::move(handlers));
}

Future<void> installServerNameReader(Pipeline& client, std::shared_ptr<ValidatingSNIHandler> reader) {
    return client.addFirst(std::move(reader));
}

Future<void> installTunnelDecoding(Pipeline& client, const ValidatingSNIHandler& reader,
                                   std::shared_ptr<TlsHandler> tlsServer) {
    std::vector<std::shared_ptr<ChannelHandler>> handlers;
    if (tlsServer) handlers.push_back(std::move(tlsServer));
    handlers.push_back(std::make_shared<HttpRequestDecoder>());
    return client.addHandlers(std::move(handlers), Place::after, &reader);
}

Future<void> removeHTTPHandlers(Pipeline& client) {
    std::vector<Future<void>> removals{
        client.removeHandler<HttpRequestDecoder>(),
        client.removeHandler<HttpResponseEncoder>(),
        client.removeHandler<HttpServerPipelineHandler>(),
        client.removeHandler<HttpServerProtocolErrorHandler>(),
        client.removeHandler<IdleChannelCloser>(),
    };
    if (client.find<ProxyMessageFraming>()) removals.push_back(client.removeHandler<ProxyMessageFraming>());
    auto& loop = client.channel().eventLoop();
    return whenAllComplete(removals, loop).map([](const std::vector<Result<void>>&) {});
}

Future<void> joinBlind(Channel& client, Channel& upstream) {
    auto [clientGlue, upstreamGlue] = GlueHandler::matchedPair();
    auto clientAdded = client.pipeline().addLast(clientGlue);
    auto upstreamAdded = upstream.pipeline().addLast(upstreamGlue);
    return whenAllSucceed(std::vector{clientAdded, upstreamAdded}, client.eventLoop());
}

namespace {
// The interception handlers of one spliced connection: RequestInterceptor and the request decoder that
// reads what it passes on, behind the RequestEditor; ResponseInterceptor and its response decoder behind
// the RequestResponder. They are in the pipelines only while the options may have a message of the
// connection held: otherwise every message would be written out and read back for nothing. The change is
// made as a request head leaves the RequestEditor: the response before it has been written to the client
// to its end (HttpServerPipelineHandler holds a head until then), so no message is inside the handlers
// that come or go, and the request's own head and response pass the new ones. Both channels run on the
// same loop.
class InterceptionPlacement {
public:
    InterceptionPlacement(std::shared_ptr<RecordingHost> host, Target target, Channel& client, Channel& upstream,
                          const std::shared_ptr<ChannelHandler>& requestEditor,
                          const std::shared_ptr<ChannelHandler>& requestResponder)
        : host_(std::move(host)),
          target_(std::move(target)),
          client_(client.shared_from_this()),
          upstream_(upstream.shared_from_this()),
          requestEditor_(requestEditor),
          requestResponder_(requestResponder) {}

    void beforeRequestHead(const RequestHead& head) {
        auto options = host_->options();
        bool wanted = options->interceptResponses ? host_->delegate() != nullptr
                                                  : RequestInterceptor::selects(*host_, *options, target_.host, head);
        if (wanted == present_) return;
        auto client = client_.lock();
        auto upstream = upstream_.lock();
        auto requestEditor = requestEditor_.lock();
        auto requestResponder = requestResponder_.lock();
        if (!client || !upstream || !requestEditor || !requestResponder) return;
        if (!wanted) return takeOut(*client, *upstream);
        // A channel that has closed takes no handlers; the connection is ending then.
        if (client->pipeline().isTornDown() || upstream->pipeline().isTornDown()) return;
        putIn(*client, *upstream, *requestEditor, *requestResponder);
    }

private:
    // Additions on the loop are made at once.
    void putIn(Channel& client, Channel& upstream, const ChannelHandler& requestEditor,
               const ChannelHandler& requestResponder) {
        auto responseInterceptor = std::make_shared<ResponseInterceptor>(host_, target_);
        upstream.pipeline().addHandlers({responseInterceptor, std::make_shared<HttpResponseDecoder>()}, Place::after,
                                        &requestResponder);
        client.pipeline().addHandlers(
            {std::make_shared<RequestInterceptor>(host_, target_, responseInterceptor), std::make_shared<HttpRequestDecoder>()},
            Place::after, &requestEditor);
        present_ = true;
    }

    void takeOut(Channel& client, Channel& upstream) {
        removeInterception(client.pipeline());
        if (auto interceptor = upstream.pipeline().find<ResponseInterceptor>()) {
            if (auto decoder = upstream.pipeline().findAfter<HttpResponseDecoder>(*interceptor))
                upstream.pipeline().removeHandler(*decoder);
            upstream.pipeline().removeHandler(*interceptor);
        }
        present_ = false;
    }

    std::shared_ptr<RecordingHost> host_;
    Target target_;
    std::weak_ptr<Channel> client_;
    std::weak_ptr<Channel> upstream_;
    // The anchors of the additions.
    std::weak_ptr<ChannelHandler> requestEditor_;
    std::weak_ptr<ChannelHandler> requestResponder_;
    bool present_ = false;
};
}  // namespace

void removeInterception(Pipeline& client) {
    auto interceptor = client.find<RequestInterceptor>();
    if (!interceptor) return;
    if (auto decoder = client.findAfter<HttpRequestDecoder>(*interceptor)) client.removeHandler(*decoder);
    client.removeHandler(*interceptor);
}

// Client side, behind IdleChannelCloser:
//   WebSocketUpgrader, RequestEditor, [RequestInterceptor, HttpRequestDecoder (the interceptor passes raw
//   bytes)], RequestWriter, GlueHandler.
// Upstream side, behind the initializer's TLS client:
//   StatisticsHandler, HttpRequestEncoder, HttpResponseDecoder, ResponseEditor, RequestResponder,
//   [ResponseInterceptor, HttpResponseDecoder], ResponseWriter, ErrorHandler, GlueHandler.
// The bracketed handlers are put in by the InterceptionPlacement when a request may be held.
Future<void> spliceInterceptionPipelines(Channel& client, Channel& upstream, const std::shared_ptr<Proxy>& proxy,
                                         const Target& target, std::vector<std::shared_ptr<ChannelHandler>>* clientHandlers) {
    auto host = std::make_shared<ProxyRecordingHost>(proxy);
    auto responseEditor = std::make_shared<ResponseEditor>(host, target.host);
    auto responseWriter = std::make_shared<ResponseWriter>(proxy, target.host);
    auto localResponses = std::make_shared<LocalResponsePlan>();
    auto requestEditor = std::make_shared<RequestEditor>(host, target, responseEditor, localResponses);
    auto requestResponder = std::make_shared<RequestResponder>(host, target, localResponses);
    auto placement = std::make_shared<InterceptionPlacement>(host, target, client, upstream, requestEditor, requestResponder);
    requestEditor->setBeforeHeadGoesOn([placement](const RequestHead& head) { placement->beforeRequestHead(head); });
    auto [clientGlue, upstreamGlue] = GlueHandler::matchedPair();
    std::vector<std::shared_ptr<ChannelHandler>> clientSide{
        std::make_shared<WebSocketUpgrader>(upstream.shared_from_this(), proxy, target),
        requestEditor,
        std::make_shared<RequestWriter>(proxy, upstream.remoteAddress(), target, responseWriter),
        clientGlue,
    };
    if (clientHandlers) *clientHandlers = clientSide;
    auto clientAdded = client.pipeline().addHandlers(std::move(clientSide));
    auto upstreamAdded = upstream.pipeline().addHandlers({
        std::make_shared<StatisticsHandler>(proxy),
        std::make_shared<HttpRequestEncoder>(),
        // 1xx answers leave here for the client, past the recording handlers.
        std::make_shared<HttpResponseDecoder>(HttpDecoderOptions{.firesInterimResponses = true}),
        responseEditor,
        requestResponder,
        responseWriter,
        std::make_shared<ErrorHandler>(proxy),
        upstreamGlue,
    });
    return whenAllSucceed(std::vector{clientAdded, upstreamAdded}, client.eventLoop());
}

// Client side after the switch:
//   [TLS server], WebSocketFrameEncoder, WebSocketFrameDecoder, WebSocketProtocolErrorHandler, WebSocketWriter, GlueHandler.
// Upstream side: [upstream proxy, TLS client], StatisticsHandler, ErrorHandler, WebSocketFrameEncoder,
//   WebSocketFrameDecoder, GlueHandler.
// Everything happens in one turn of the loop, new handlers first and the decoders last, so the
// bytes that came right behind the upgrade request or with the 101 reach the frame decoders.
Future<void> switchToWebSocketFrames(Pipeline& client, Pipeline& upstream, std::shared_ptr<WebSocketWriter> recorder) {
    auto& loop = client.channel().eventLoop();
    auto clientGlue = client.find<GlueHandler>();
    auto upstreamGlue = upstream.find<GlueHandler>();
    if (!clientGlue || !upstreamGlue) return Future<void>::failed(loop, makeError(ChannelErrc::handlerNotFound, "GlueHandler"));

    std::vector<Future<void>> changes;
    changes.push_back(client.addHandlers(
        {
            std::make_shared<WebSocketFrameEncoder>(),
            std::make_shared<WebSocketFrameDecoder>(kWebSocketMaxFrameSize),
            std::make_shared<WebSocketProtocolErrorHandler>(),
            std::move(recorder),
        },
        Place::before, clientGlue.get()));
    changes.push_back(upstream.addHandlers(
        {
            std::make_shared<WebSocketFrameEncoder>(),
            std::make_shared<WebSocketFrameDecoder>(kWebSocketMaxFrameSize),
        },
        Place::before, upstreamGlue.get()));
    removeEachPresent<ProxyMessageFraming, Connector, RequestInterceptor>(client, changes);
    removeEach<HttpServerPipelineHandler, HttpServerProtocolErrorHandler, IdleChannelCloser, RequestEditor,
               RequestWriter, HttpResponseEncoder>(client, changes);
    removeEachPresent<ResponseInterceptor>(upstream, changes);
    removeEach<HttpRequestEncoder, ResponseEditor, RequestResponder, ResponseWriter>(upstream, changes);
    changes.push_back(removeDecoders<HttpRequestDecoder>(client));
    changes.push_back(removeDecoders<HttpResponseDecoder>(upstream));
    return whenAllSucceed(changes, loop);
}

}  // namespace wirepath
