#pragma once
// Every handler order of the engine, one function per pipeline, and the named changes made while
// a connection runs. PipelineAssembly.cpp reads top to bottom as the road of a connection.

#include <memory>
#include <optional>
#include <vector>

#include "net/Channel.h"
#include "net/ChannelOptions.h"
#include "net/EventLoop.h"
#include "net/Future.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

class ChannelHandler;
class Proxy;
class TlsContext;
class TlsHandler;
class ValidatingSNIHandler;
class WebSocketWriter;
struct UpstreamConnect;

// Settings of accepted and upstream connections alike.
ChannelOptions connectionOptions();

// The listening channel: the two limiters.
Future<void> installListeningPipeline(Channel& listener, const std::shared_ptr<Proxy>& proxy);
// An accepted connection until its first request is classified.
Future<void> installAcceptedConnectionPipeline(Channel& client, const std::shared_ptr<Proxy>& proxy);
// An upstream channel before it connects: the SOCKS5 handshake, the CONNECT handshake (request
// encoder, response decoder, HTTPProxyConnector), each when its proxy is set and bounded by
// `deadline`, then the TLS client toward the origin for TLS targets.
Future<void> installUpstreamInitializer(Channel& upstream, const std::shared_ptr<const TlsContext>& clientContext,
                                        const UpstreamConnect& connect, EventLoop::Instant deadline);

// At the end of a CONNECT: the server-name reader goes first, so the tunnel's raw bytes reach it.
Future<void> installServerNameReader(Pipeline& client, std::shared_ptr<ValidatingSNIHandler> reader);
// After the reader's result for a tunnel that is not blind: a request decoder behind the reader,
// with the TLS server handler between them when the tunnel's TLS is intercepted.
Future<void> installTunnelDecoding(Pipeline& client, const ValidatingSNIHandler& reader,
                                   std::shared_ptr<TlsHandler> tlsServer);
// For a blind tunnel: the HTTP handlers and the idle closer leave; succeeds whatever was there.
Future<void> removeHTTPHandlers(Pipeline& client);
// A blind tunnel: the glue pair relays raw bytes both ways.
Future<void> joinBlind(Channel& client, Channel& upstream);
// An intercepted (or plain HTTP) connection: the recording handlers and the glue pair on both
// channels; the interception handlers come and go with the options, request by request. Succeeds
// when both additions have. `clientHandlers` receives the client side's
// handlers, which leave again when a later request is routed elsewhere.
Future<void> spliceInterceptionPipelines(Channel& client, Channel& upstream, const std::shared_ptr<Proxy>& proxy,
                                         const Target& target,
                                         std::vector<std::shared_ptr<ChannelHandler>>* clientHandlers = nullptr);
// The client side's interception handlers (RequestInterceptor and the request decoder behind it) leave,
// when they are there: the connection's requests go to another origin.
void removeInterception(Pipeline& client);
// An accepted WebSocket upgrade, run by the WebSocketUpgrader on the loop the two channels share:
// the HTTP handlers leave both channels, the frame codec goes in before each GlueHandler, with the
// protocol-error handler and `recorder` on the client side. Succeeds once every change has; the
// upgrader, which holds what arrives meanwhile, leaves after that.
Future<void> switchToWebSocketFrames(Pipeline& client, Pipeline& upstream, std::shared_ptr<WebSocketWriter> recorder);

}  // namespace wirepath
