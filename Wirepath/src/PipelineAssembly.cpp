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

// Client side, behind IdleChannelCloser:
//   WebSocketUpgrader, RequestEditor, RequestInterceptor, HttpRequestDecoder (the interceptor passes raw
//   bytes), RequestWriter, GlueHandler.
// Upstream side, behind the initializer's TLS client:
//   StatisticsHandler, HttpRequestEncoder, HttpResponseDecoder, ResponseEditor, RequestResponder,
//   ResponseInterceptor, HttpResponseDecoder, ResponseWriter, ErrorHandler, GlueHandler.
Future<void> spliceInterceptionPipelines(Channel& client, Channel& upstream, const std::shared_ptr<Proxy>& proxy,
                                         const Target& target, std::vector<std::shared_ptr<ChannelHandler>>* clientHandlers) {
    auto host = std::make_shared<ProxyRecordingHost>(proxy);
    auto responseEditor = std::make_shared<ResponseEditor>(host, target.host);
    auto responseInterceptor = std::make_shared<ResponseInterceptor>(host, target);
    auto responseWriter = std::make_shared<ResponseWriter>(proxy, target.host);
    auto localResponses = std::make_shared<LocalResponsePlan>();
    auto [clientGlue, upstreamGlue] = GlueHandler::matchedPair();
    std::vector<std::shared_ptr<ChannelHandler>> clientSide{
        std::make_shared<WebSocketUpgrader>(upstream.shared_from_this(), proxy, target),
        std::make_shared<RequestEditor>(host, target, responseEditor, localResponses),
        std::make_shared<RequestInterceptor>(host, target, responseInterceptor),
        std::make_shared<HttpRequestDecoder>(),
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
        std::make_shared<RequestResponder>(host, target, localResponses),
        responseInterceptor,
        std::make_shared<HttpResponseDecoder>(),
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
    removeEachPresent<ProxyMessageFraming, Connector>(client, changes);
    removeEach<HttpServerPipelineHandler, HttpServerProtocolErrorHandler, IdleChannelCloser, RequestEditor,
               RequestInterceptor, RequestWriter, HttpResponseEncoder>(client, changes);
    removeEach<HttpRequestEncoder, ResponseEditor, RequestResponder, ResponseInterceptor, ResponseWriter>(upstream,
                                                                                                        changes);
    changes.push_back(removeDecoders<HttpRequestDecoder>(client));
    changes.push_back(removeDecoders<HttpResponseDecoder>(upstream));
    return whenAllSucceed(changes, loop);
}

}  // namespace wirepath
