// Connector's upstream connection: the TLS decision for tunnels, the connect, and what happens
// once the upstream channel is there (a blind join, or the splice of the recording pipelines).

#include "Handlers/Connector.h"

#include "Handlers/GlueHandler.h"
#include "Handlers/ResponseWriter.h"
#include "Handlers/UpstreamReadHold.h"
#include "PipelineAssembly.h"
#include "ProxyLog.h"
#include "SSLServerBuilder.h"
#include "UpstreamConnection.h"
#include "UpstreamFailure.h"
#include "net/Channel.h"
#include "net/TlsHandler.h"
#include "wirepath/TextMatching.h"

namespace wirepath {

Future<void> Connector::serverNameRead(ChannelHandlerContext& ctx, const ValidatingSNIResult& result,
                                       const std::string& host, std::int64_t port) {
    Future<void> changed = std::visit(
        overloaded{
            [&](const ValidatingSNIResult::Hostname& name) {
                logEvent(*proxy_, LogEvent::sniHostnameParsed, name.name);
                return decideTLS(ctx, name.name, host, port);
            },
            [&](const ValidatingSNIResult::Fallback&) {
                logEvent(*proxy_, LogEvent::sniHostNameFallback, host);
                return decideTLS(ctx, std::nullopt, host, port);
            },
            [&](const ValidatingSNIResult::Invalid&) {
                logEvent(*proxy_, LogEvent::sniParsingInvalid, host);
                auto reader = ctx.pipeline().find<ValidatingSNIHandler>();
                if (!looksLikeHTTPRequest(reader->bytesRead())) {
                    // Neither TLS nor HTTP: the bytes are relayed as they are.
                    joinTunnelBlind(ctx, host);
                    return removeHTTPHandlers(ctx.pipeline());
                }
                // No TLS: the tunnel carries plain HTTP requests for the CONNECT host.
                connectTunnel(ctx, host, port, std::nullopt, false);
                return installTunnelDecoding(ctx.pipeline(), *reader, nullptr);
            },
        },
        result.value);
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    changed.whenFailure([self, context, channel](std::exception_ptr) { self->closeBoth(*context, nullptr); });
    return changed;
}

bool Connector::shouldInterceptTLS(const std::string& host) const {
    auto options = proxy_->options();
    if (!options->tlsProxyEnabled) return false;
    for (const auto& item : options->tlsHostsExclude)
        if (item.isEnabled && matchesWildcard(host, item.name)) return false;
    for (const auto& item : options->tlsHostsInclude)
        if (item.isEnabled && matchesWildcard(host, item.name)) return true;
    return false;
}

Future<void> Connector::decideTLS(ChannelHandlerContext& ctx, const std::optional<std::string>& serverName,
                                  const std::string& host, std::int64_t port) {
    const std::string& decisionHost = serverName ? *serverName : host;
    if (silenceTimer_) silenceTimer_->cancel();
    if (!shouldInterceptTLS(decisionHost)) {
        // Blind: the client's TLS passes through a plain upstream connection unchanged.
        state_ = AwaitingPeerConnection{{}, host, false, true};
        connect(ctx, host, port, std::nullopt, false);
        return removeHTTPHandlers(ctx.pipeline());
    }
    std::shared_ptr<TlsHandler> tlsServer;
    if (silenceTimer_) silenceTimer_->cancel();
    try {
        tlsServer = proxy_->sslServerBuilder().makeServerHandler(decisionHost);
    } catch (...) {
        logEvent(*proxy_, LogEvent::cannotGenerateSSLCert, host);
        ctx.close();
        return Future<void>::succeeded(ctx.eventLoop());
    }
    connectTunnel(ctx, host, port, serverName, true);
    auto reader = ctx.pipeline().find<ValidatingSNIHandler>();
    return installTunnelDecoding(ctx.pipeline(), *reader, std::move(tlsServer));
}

void Connector::connectTunnel(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port,
                              const std::optional<std::string>& serverName, bool targetTLS) {
    if (proxy_->options()->forceTLS) {
        logEvent(*proxy_, LogEvent::redirectedTLS, serverName);
        targetTLS = true;
    }
    state_ = AwaitingPeerConnection{{}, serverName.value_or(host), targetTLS, false};
    connect(ctx, host, port, serverName, targetTLS);
}

void Connector::connect(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port,
                        const std::optional<std::string>& serverName, bool usesTLS) {
    auto options = proxy_->options();
    UpstreamConnect plan = planUpstreamConnect(host, port, usesTLS, *options);
    targetPort_ = plan.destination.port;
    // The TLS client verifies the origin as the name the client asked for; the TLS layer sends it
    // as the server name only when it is no address literal.
    if (usesTLS) plan.serverName = connectableHost(serverName.value_or(host));
    std::string reported = usesTLS && serverName ? *serverName : plan.destination.host;
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    if (auto peer = std::exchange(tunnelPeer_, nullptr)) {
        auto pending = std::exchange(tunnelLog_, {});
        // A tunnel's channel made before its reply serves the road chosen now; the TLS road takes it
        // with TLS added unless a CONNECT proxy is involved (TLS connects have their own, httpsProxy).
        bool reusable = !usesTLS || (!plan.connectProxy && !planUpstreamConnect(host, port, false, *options).connectProxy);
        if (reusable) {
            for (const auto& [event, address] : pending) logEvent(*proxy_, event, address);
            if (usesTLS) {
                auto hold = peer->pipeline().find<UpstreamReadHold>();
                auto tls = TlsHandler::client(proxy_->sslClientContext(), plan.serverName.value_or(""));
                if (hold) peer->pipeline().addBefore(*hold, tls);
                else peer->pipeline().addLast(tls);
            }
            logConnected(*peer, usesTLS, reported);
            ctx.eventLoop().execute([self, context, channel, peer, destinationHost = plan.destination.host] {
                if (context->isRemoved() || !context->channel().isActive()) {
                    peer->close();
                    return;
                }
                self->peerConnected(*context, peer, destinationHost);
            });
            return;
        }
        peer->close();
    }
    // A CONNECT's channel waits, reading nothing, until the tunnel's road is known; what it logs waits
    // with it, so the log tells of the connection the road uses.
    plan.holdsReads = std::holds_alternative<ConnectRequestReceived>(state_);
    std::vector<std::pair<LogEvent, std::string>> steps = plan.destination.steps;
    if (plan.socksProxy) steps.emplace_back(LogEvent::proxiedUpstreamSocks, plan.destination.host);
    if (plan.connectProxy) {
        steps.emplace_back(usesTLS ? LogEvent::proxiedUpstreamHttps : LogEvent::proxiedUpstreamHttp, plan.destination.host);
    }
    if (plan.holdsReads) tunnelLog_ = std::move(steps);
    else
        for (const auto& [event, address] : steps) logEvent(*proxy_, event, address);
    connectUpstream_(ctx.channel().eventLoopPtr(), *proxy_, plan)
        .whenComplete([self, context, channel, usesTLS, reported, holdsReads = plan.holdsReads,
                       destinationHost = plan.destination.host](
                          const Result<std::shared_ptr<Channel>>& result) {
            auto& proxy = *self->proxy_;
            if (!result.isSuccess()) {
                for (const auto& [event, address] : std::exchange(self->tunnelLog_, {})) logEvent(proxy, event, address);
                logEvent(proxy, usesTLS ? LogEvent::sslClientConnectionFailed : LogEvent::clientConnectionFailed,
                         self->originText(reported) + ": " + UpstreamFailure::of(result.error()).logged);
                if (context->isRemoved() || !context->channel().isActive()) return;
                self->connectFailed(*context, result.error());
                return;
            }
            auto peer = result.value();
            if (context->isRemoved() || !context->channel().isActive()) {
                // The client left while its upstream connection was being made.
                peer->close();
                return;
            }
            if (!holdsReads) {
                self->logConnected(*peer, usesTLS, reported);
                return self->peerConnected(*context, std::move(peer), destinationHost);
            }
            // A tunnel's target counts as reached once the upstream proxies' handshakes are through.
            auto hold = peer->pipeline().find<UpstreamReadHold>();
            if (!hold) return self->peerConnected(*context, std::move(peer), destinationHost);
            hold->established().whenComplete([self, context, channel, peer, reported, destinationHost](const Result<void>& reached) {
                if (context->isRemoved() || !context->channel().isActive()) {
                    peer->close();
                    return;
                }
                if (!reached.isSuccess()) {
                    for (const auto& [event, address] : std::exchange(self->tunnelLog_, {})) logEvent(*self->proxy_, event, address);
                    logEvent(*self->proxy_, LogEvent::clientConnectionFailed,
                             self->originText(reported) + ": " + UpstreamFailure::of(reached.error()).logged);
                    peer->close();
                    return self->connectFailed(*context, reached.error());
                }
                self->peerConnected(*context, peer, destinationHost);
            });
        });
}

// A plain connection is there once connected; a TLS one once its handshake with the origin has completed,
// and a failed handshake is logged with the origin and the reason (an expired certificate, a name that does
// not match, an unknown issuer).
void Connector::logConnected(Channel& peer, bool usesTLS, const std::string& reported) {
    auto tls = usesTLS ? peer.pipeline().find<TlsHandler>() : nullptr;
    if (!tls) return logEvent(*proxy_, LogEvent::clientConnectionSuccess, reported);
    tls->onHandshake([proxy = proxy_, reported, origin = originText(reported)](std::exception_ptr failure) {
        if (!failure) return logEvent(*proxy, LogEvent::sslClientConnectionSuccess, reported);
        logEvent(*proxy, LogEvent::tlsHandshakeFailed, origin + ": " + UpstreamFailure::of(failure).reason);
    });
}

void Connector::peerConnected(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer,
                              const std::string& destinationHost) {
    if (auto* waiting = std::get_if<AwaitingPeerConnection>(&state_)) {
        UpgradeComplete next{std::move(waiting->pendingBytes), waiting->host, waiting->targetTLS, waiting->isExcludedTLS};
        state_ = std::move(next);
        auto& upgraded = std::get<UpgradeComplete>(state_);
        if (upgraded.isExcludedTLS) passThrough(ctx, std::move(peer), upgraded.host);
        else configurePipelines(ctx, std::move(peer), upgraded.host, upgraded.targetTLS);
    } else if (std::holds_alternative<ConnectRequestReceived>(state_)) {
        tunnelConnected(ctx, std::move(peer));
    } else if (auto* connecting = std::get_if<RequestHeadBeganConnecting>(&state_)) {
        state_ = AwaitingRequestEnd{std::move(connecting->pendingBytes), std::move(peer), connecting->host,
                                    connecting->targetTLS};
        configurePipelinesBeforeRequestEnd(ctx);
    } else {
        logEvent(*proxy_, LogEvent::connectInBadState, destinationHost);
        closeBoth(ctx, peer);
    }
}

void Connector::passThrough(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer, const std::string& host) {
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    removeHTTPHandlers(ctx.pipeline())
        .flatMap([context, peer] { return joinBlind(context->channel(), *peer); })
        .whenComplete([self, context, channel, peer, host](const Result<void>& joined) {
            if (!joined.isSuccess()) {
                logEvent(*self->proxy_, LogEvent::passThroughUpgradeFailed, host);
                return self->closeBoth(*context, peer);
            }
            logEvent(*self->proxy_, LogEvent::passThroughUpgradeComplete, host);
            context->pipeline().removeHandler(context);
            if (peer->pipeline().find<UpstreamReadHold>()) peer->pipeline().removeHandler<UpstreamReadHold>();
        });
}

void Connector::configurePipelines(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer, const std::string& host,
                                   bool targetTLS) {
    if (!peer->remoteAddress()) {
        logEvent(*proxy_, LogEvent::noRemoteAddress, host);
        return closeBoth(ctx, peer);
    }
    Target target{.host = host, .port = targetPort_, .isSSL = targetTLS};
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    auto clientHandlers = std::make_shared<std::vector<std::shared_ptr<ChannelHandler>>>();
    auto authority = std::exchange(plainAuthority_, std::nullopt);
    spliceInterceptionPipelines(ctx.channel(), *peer, proxy_, target, clientHandlers.get())
        .whenComplete([self, context, channel, peer, host, targetTLS, clientHandlers, authority](const Result<void>& spliced) {
            auto& proxy = *self->proxy_;
            if (!spliced.isSuccess()) {
                logEvent(proxy, targetTLS ? LogEvent::httpsUpgradeFailed : LogEvent::httpUpgradeFailed, host);
                return self->closeBoth(*context, peer);
            }
            logEvent(proxy, targetTLS ? LogEvent::httpsUpgradeComplete : LogEvent::httpUpgradeComplete, host);
            self->spliced(*context, peer, host, authority, *clientHandlers);
        });
}

void Connector::spliced(ChannelHandlerContext& ctx, const std::shared_ptr<Channel>& peer, const std::string& host,
                        const std::optional<std::string>& authority,
                        const std::vector<std::shared_ptr<ChannelHandler>>& clientHandlers) {
    std::vector<Message> held;
    bool targetTLS = false;
    if (auto* upgraded = std::get_if<UpgradeComplete>(&state_)) {
        held = std::move(upgraded->pendingBytes);
        targetTLS = upgraded->targetTLS;
    } else if (auto* waiting = std::get_if<AwaitingRequestEnd>(&state_)) {
        held = std::move(waiting->pendingBytes);
        targetTLS = waiting->targetTLS;
    }
    Forwarding forwarding{.host = host,
                          .authority = authority,
                          .hostField = {},
                          .peer = peer,
                          .clientHandlers = {},
                          .responseWriter = peer->pipeline().find<ResponseWriter>(),
                          .targetTLS = targetTLS};
    if (authority && !held.empty()) {
        if (auto* head = std::get_if<RequestHead>(&held.front()); head && head->headers.firstValue("host"))
            forwarding.hostField = *head->headers.firstValue("host");
    }
    for (const auto& handler : clientHandlers) forwarding.clientHandlers.push_back(handler);
    state_ = std::move(forwarding);
    // The upstream channel's end or failure reaches this handler, which may still owe the client an answer.
    if (auto glue = ctx.pipeline().find<GlueHandler>()) {
        std::weak_ptr<Connector> weakSelf = std::static_pointer_cast<Connector>(ctx.handlerPtr());
        std::weak_ptr<ChannelHandlerContext> weakContext = ctx.shared_from_this();
        std::weak_ptr<Channel> client = ctx.channelPtr();
        glue->onPartnerFailed([weakSelf, weakContext, client](std::exception_ptr error) {
            auto self = weakSelf.lock();
            auto context = weakContext.lock();
            if (self && context && !context->isRemoved()) return self->upstreamEnded(*context, std::move(error));
            if (auto channel = client.lock()) channel->close();
        });
    }
    replay(ctx, std::move(held));
    if (peer->pipeline().find<UpstreamReadHold>()) peer->pipeline().removeHandler<UpstreamReadHold>();
}

// Reads pause while more than kMaximumHeldBytes are held, so a request whose body outgrows the
// bound would never see its end: it gets its pipelines at once, and the rest of its body follows.
// So does a request whose client waits for the origin's "100 Continue" before it sends its body.
void Connector::configurePipelinesBeforeRequestEnd(ChannelHandlerContext& ctx) {
    auto* waiting = std::get_if<AwaitingRequestEnd>(&state_);
    if (!waiting || !waiting->peerChannel || (heldBytes_ <= kMaximumHeldBytes && !expectsContinue_)) return;
    auto peer = std::move(waiting->peerChannel);
    auto host = waiting->host;
    configurePipelines(ctx, std::move(peer), host, waiting->targetTLS);
}

void Connector::closeBoth(ChannelHandlerContext& ctx, const std::shared_ptr<Channel>& peer) {
    state_ = Closed{};
    if (peer) peer->close();
    ctx.close();
}

}  // namespace wirepath
