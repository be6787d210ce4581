#include "Handlers/Connector.h"

#include <charconv>

#include "CertificateDownload.h"
#include "Handlers/GlueHandler.h"
#include "Handlers/ResponseWriter.h"
#include "PipelineAssembly.h"
#include "ProxyAnswer.h"
#include "RecordingHost.h"
#include "TransactionCoordinator.h"
#include "ProxyLog.h"
#include "SSLServerBuilder.h"
#include "UpstreamConnection.h"
#include "UpstreamFailure.h"
#include "net/Channel.h"
#include "net/http/HttpError.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpServerProtocolErrorHandler.h"
#include "wirepath/TextMatching.h"

namespace wirepath {

namespace {

std::size_t sizeOf(const Message& message) {
    auto* bytes = std::get_if<ByteBuffer>(&message);
    return bytes ? bytes->readableBytes() : 0;
}

std::string stateHost(const Connector::State& state) {
    return std::visit(overloaded{[](const Connector::ConnectRequestReceived& s) { return s.host; },
                                 [](const Connector::RequestHeadBeganConnecting& s) { return s.host; },
                                 [](const Connector::AwaitingRequestEnd& s) { return s.host; },
                                 [](const Connector::AwaitingPeerConnection& s) { return s.host; },
                                 [](const Connector::UpgradeComplete& s) { return s.host; },
                                 [](const auto&) { return std::string(); }},
                      state);
}

bool isValidPort(std::int64_t port) { return port >= 1 && port <= 65535; }

bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

std::string lowered(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string Connector::Route::authority() const { return lowered(host) + ":" + std::to_string(port); }

std::optional<Connector::Route> Connector::route(const RequestHead& head, std::int64_t defaultPort) {
    std::string authority;
    const std::string& uri = head.uri;
    if (auto separator = uri.find("://"); separator != std::string::npos && separator > 0 &&
                                          std::isalpha(static_cast<unsigned char>(uri[0])) &&
                                          std::all_of(uri.begin(), uri.begin() + static_cast<std::ptrdiff_t>(separator), isSchemeCharacter)) {
        authority = uri.substr(separator + 3);
        authority = authority.substr(0, authority.find_first_of("/?#"));
        if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    }
    if (authority.empty()) {
        auto hostField = head.headers.first("host");
        if (!hostField) return std::nullopt;
        authority = *hostField;
    }
    Route result{authority, defaultPort, authority};
    // The port follows the last colon, except inside a bracketed IPv6 literal.
    auto colon = authority.rfind(':');
    auto bracket = authority.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        result.host = authority.substr(0, colon);
        if (auto explicitPort = portNumber(std::string_view(authority).substr(colon + 1))) result.port = *explicitPort;
    }
    return result;
}

bool Connector::looksLikeHTTPRequest(std::span<const std::uint8_t> bytes) {
    std::size_t length = 0;
    for (auto byte : bytes) {
        if (byte == ' ') return length > 0;
        bool isTokenCharacter = std::isalnum(byte) || std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(byte)) != std::string_view::npos;
        if (!isTokenCharacter || ++length > 32) return false;
    }
    return false;
}

std::optional<std::int64_t> Connector::portNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Connector::originForm(const std::string& target) {
    if (!isValidURLText(target)) return target;
    std::string_view rest = target;
    auto colon = rest.find(':');
    auto delimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
        rest.remove_prefix(colon + 1);
        if (rest.starts_with("//")) {
            rest.remove_prefix(2);
            rest.remove_prefix(std::min(rest.find_first_of("/?#"), rest.size()));
        }
    }
    rest = rest.substr(0, rest.find('#'));
    auto question = rest.find('?');
    std::string_view path = rest.substr(0, question);
    std::string result = path.empty() ? "/" : std::string(path);
    if (question != std::string_view::npos) result += rest.substr(question);
    return result;
}

void Connector::channelRead(ChannelHandlerContext& ctx, Message message) {
    auto incorrect = [&] { logEvent(*proxy_, LogEvent::connectorIncorrectState, [&]() -> std::optional<std::string> {
                               auto host = stateHost(state_);
                               if (std::holds_alternative<Idle>(state_) || std::holds_alternative<CertificateRequested>(state_))
                                   return std::nullopt;
                               return host;
                           }()); };
    bool isHead = std::holds_alternative<RequestHead>(message);
    bool isEnd = std::holds_alternative<RequestEnd>(message);
    std::visit(
        overloaded{
            [&](Idle&) {
                if (isHead) handleInitialRequestHead(ctx, std::get<RequestHead>(std::move(message)));
                else incorrect();
            },
            [&](ConnectRequestReceived& s) {
                if (isEnd) completeConnect(ctx, s.host, s.port);
                else if (auto* bytes = std::get_if<ByteBuffer>(&message); bytes && tunnelReaderInstalled_) {
                    // Bytes that arrived behind the CONNECT, handed on by the leaving request
                    // decoder: they enter at the head, so the server-name reader sees them first.
                    ctx.pipeline().fireChannelRead(std::move(*bytes));
                } else incorrect();
            },
            [&](RequestHeadBeganConnecting& s) {
                if (isHead) return incorrect();
                hold(ctx, s.pendingBytes, std::move(message));
                if (isEnd) state_ = AwaitingPeerConnection{std::move(s.pendingBytes), s.host, s.targetTLS, false};
            },
            [&](AwaitingRequestEnd& s) {
                if (isHead) return incorrect();
                hold(ctx, s.pendingBytes, std::move(message));
                if (!isEnd) return configurePipelinesBeforeRequestEnd(ctx);
                // Without its peer the installation is under way already.
                auto peer = std::move(s.peerChannel);
                auto host = s.host;
                bool targetTLS = s.targetTLS;
                state_ = UpgradeComplete{std::move(s.pendingBytes), host, targetTLS, false};
                if (peer) configurePipelines(ctx, std::move(peer), host, targetTLS);
            },
            [&](AwaitingPeerConnection& s) { hold(ctx, s.pendingBytes, std::move(message)); },
            [&](UpgradeComplete& s) { hold(ctx, s.pendingBytes, std::move(message)); },
            [&](CertificateRequested&) {
                if (!isEnd) return incorrect();
                if (!sendCACertificate(ctx, *proxy_)) sendErrorResponse(ctx, 500);
            },
            // The rest of a request already answered (a failure's 502 went out before its end arrived) is
            // dropped without a word; a new request on a closed connection is the event.
            [&](Closed&) {
                if (isHead) logEvent(*proxy_, LogEvent::requestWhileClosed);
            },
            [&](Forwarding& s) {
                if (upstreamFailure_ && (isHead || !failedRequest_.empty()))
                    return answerFailedUpstream(ctx, std::move(message), isEnd);
                if (isHead && s.authority) return routeRequest(ctx, std::get<RequestHead>(std::move(message)));
                forward(ctx, std::move(message));
            },
        },
        state_);
}

void Connector::forward(ChannelHandlerContext& ctx, Message message) {
    if (std::holds_alternative<RequestHead>(message)) awaitingResponse_ = requestForwarded_ = true;
    ctx.fireChannelRead(std::move(message));
}

void Connector::routeRequest(ChannelHandlerContext& ctx, RequestHead head) {
    auto& forwarding = std::get<Forwarding>(state_);
    // The common case: an origin-form request naming the same Host field as the one before goes on as it is.
    if (head.uri.starts_with('/')) {
        const std::string* hostField = head.headers.firstValue("host");
        if (hostField && *hostField == forwarding.hostField) return forward(ctx, std::move(head));
    }
    auto target = route(head, proxy_->options()->forceTLS ? 443 : 80);
    if (target && target->authority() == forwarding.authority) {
        head.uri = originForm(head.uri);
        head.headers.replaceOrAdd("Host", target->hostField);
        forwarding.hostField = target->hostField;
        return forward(ctx, std::move(head));
    }
    // Another origin: the upstream channel in place goes, and the request starts the road anew.
    unsplice(ctx);
    state_ = Idle{};
    handlePlainHead(ctx, std::move(head));
}

void Connector::unsplice(ChannelHandlerContext& ctx) {
    auto& forwarding = std::get<Forwarding>(state_);
    if (auto glue = ctx.pipeline().find<GlueHandler>()) glue->detach();
    if (auto peer = forwarding.peer.lock()) peer->close();
    removeInterception(ctx.pipeline());
    for (auto& weak : forwarding.clientHandlers)
        if (auto handler = weak.lock()) ctx.pipeline().removeHandler(*handler);
    awaitingResponse_ = false;
}

void Connector::replay(ChannelHandlerContext& ctx, std::vector<Message> held) {
    if (!held.empty()) {
        for (auto& message : held) forward(ctx, std::move(message));
        ctx.fireChannelReadComplete();
    }
    heldBytes_ = 0;
    if (std::exchange(readHeld_, false)) ctx.read();
}

void Connector::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (auto* head = std::get_if<ResponseHead>(&message); head && !isInterimStatus(head->status)) awaitingResponse_ = false;
    ctx.write(std::move(message), std::move(promise));
}

void Connector::handlerRemoved(ChannelHandlerContext&) {
    if (silenceTimer_) silenceTimer_->cancel();
    silenceTimer_.reset();
    if (auto peer = std::exchange(tunnelPeer_, nullptr)) peer->close();
}

void Connector::upstreamEnded(ChannelHandlerContext& ctx, std::exception_ptr error) {
    if (upstreamFailure_) return;
    auto* forwarding = std::get_if<Forwarding>(&state_);
    if (!forwarding) return ctx.close();
    // The client is gone (its leaving closed the upstream channel): nobody is to be answered.
    if (!ctx.channel().isActive()) return ctx.close();
    const auto failure = UpstreamFailure::of(error);
    if (awaitingResponse_) {
        logEvent(*proxy_, forwarding->targetTLS ? LogEvent::httpsUpgradeFailed : LogEvent::httpUpgradeFailed,
                 originText(forwarding->host) + ": no response: " + failure.reason);
        return answerFailure(ctx, failure.status(), failure.answer(originText(forwarding->host)));
    }
    // A tunnel's upstream that fails before the client's request has come (an origin certificate the
    // check refuses): that request is answered with the reason.
    if (error && !forwarding->authority && !requestForwarded_) {
        upstreamFailure_ = failure.answer(originText(forwarding->host));
        return;
    }
    // What the client was relayed of a response that broke off (a chunk size the decoder refused arrives in
    // the same read as the head and the body before it) reaches it before the close, which then tells it the
    // response was cut: it never gets less than what was recorded.
    auto flushed = ctx.makePromise();
    flushed.future().whenComplete([context = ctx.shared_from_this()](const Result<void>&) { context->close(); });
    ctx.writeAndFlush(ByteBuffer(), std::move(flushed));
}

void Connector::connectFailed(ChannelHandlerContext& ctx, std::exception_ptr error) {
    bool answers = std::holds_alternative<ConnectRequestReceived>(state_) ||
                   std::holds_alternative<RequestHeadBeganConnecting>(state_) ||
                   std::holds_alternative<AwaitingRequestEnd>(state_);
    if (auto* waiting = std::get_if<AwaitingPeerConnection>(&state_)) answers = !waiting->isExcludedTLS;
    if (!answers) {
        state_ = Closed{};
        return ctx.close();
    }
    // A CONNECT is answered in plain HTTP; inside an intercepted tunnel the answer goes through its TLS.
    const auto failure = UpstreamFailure::of(error);
    answerFailure(ctx, failure.status(), failure.answer(originText(stateHost(state_))));
}

void Connector::hold(ChannelHandlerContext&, std::vector<Message>& pending, Message message) {
    heldBytes_ += sizeOf(message);
    pending.push_back(std::move(message));
}

void Connector::read(ChannelHandlerContext& ctx) {
    // Back-pressure while the upstream connection is made: the held bytes stay bounded.
    if (heldBytes_ > kMaximumHeldBytes) {
        readHeld_ = true;
        return;
    }
    ctx.read();
}

void Connector::errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) {
    // Input that ended inside a request is the client's leaving, not a failure: its close follows.
    if (!clientFailure_ && !endedInsideMessage(error)) clientFailure_ = error;
    // The request decoder refused the client's bytes inside a request held here: the protocol-error handler
    // answers it 400, and that is its exchange. A request that had ended waits for the connection's end.
    if (isMalformedMessage(error)) {
        const std::vector<Message>* held = heldRequest();
        const bool ended = held && std::any_of(held->begin(), held->end(), [](const Message& message) {
            return std::holds_alternative<RequestEnd>(message);
        });
        if (held && !ended) recordHeldRequest(ctx, error, false);
    }
    ctx.fireErrorCaught(std::move(error));
}

const std::vector<Message>* Connector::heldRequest() const {
    const std::vector<Message>* held = nullptr;
    if (auto* connecting = std::get_if<RequestHeadBeganConnecting>(&state_)) held = &connecting->pendingBytes;
    else if (auto* waiting = std::get_if<AwaitingRequestEnd>(&state_)) held = &waiting->pendingBytes;
    else if (auto* peer = std::get_if<AwaitingPeerConnection>(&state_)) held = &peer->pendingBytes;
    if (!held || held->empty() || !std::holds_alternative<RequestHead>(held->front())) return nullptr;
    return held;
}

// The client went away (`closed`), or broke its request off, while the request was held here and before any
// answer: it is recorded as far as it came with what the client got, no response (status 0) or the 400 the
// decoding `error` was answered with, as an exchange abandoned on the spliced pipelines is.
void Connector::recordHeldRequest(ChannelHandlerContext& ctx, std::exception_ptr error, bool closed) {
    const std::vector<Message>* held = heldRequest();
    if (!held || heldRequestRecorded_) return;
    heldRequestRecorded_ = true;
    bool targetTLS = false;
    std::visit(overloaded{[&](const RequestHeadBeganConnecting& s) { targetTLS = s.targetTLS; },
                          [&](const AwaitingRequestEnd& s) { targetTLS = s.targetTLS; },
                          [&](const AwaitingPeerConnection& s) { targetTLS = s.targetTLS; },
                          [](const auto&) {}},
               state_);
    auto coordinator = recordedRequest(ctx, *held, {.host = stateHost(state_), .port = targetPort_, .isSSL = targetTLS});
    if (error) coordinator->connectionFailed(std::move(error), ctx);
    if (closed) coordinator->connectionClosed(ctx);
}

void Connector::channelInactive(ChannelHandlerContext& ctx) {
    // The protocol-error handler's close may come before the error it answered has reached this handler.
    auto refusal = HttpServerProtocolErrorHandler::refusalIn(ctx.pipeline());
    recordHeldRequest(ctx, refusal ? refusal : clientFailure_, true);
    // The client went away before the splice: an upstream channel made for it goes too.
    if (auto* waiting = std::get_if<AwaitingRequestEnd>(&state_); waiting && waiting->peerChannel)
        waiting->peerChannel->close();
    if (auto peer = std::exchange(tunnelPeer_, nullptr)) peer->close();
    if (silenceTimer_) silenceTimer_->cancel();
    if (!std::holds_alternative<UpgradeComplete>(state_) && !std::holds_alternative<Forwarding>(state_)) state_ = Closed{};
    ctx.fireChannelInactive();
}

void Connector::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    std::vector<Message>* held = nullptr;
    if (auto* upgraded = std::get_if<UpgradeComplete>(&state_)) held = &upgraded->pendingBytes;
    else if (auto* waiting = std::get_if<AwaitingRequestEnd>(&state_)) held = &waiting->pendingBytes;
    if (held && !held->empty()) {
        // Installed before the request's end: the rest of it follows through the new handlers.
        auto pending = std::move(*held);
        held->clear();
        for (auto& message : pending) ctx.fireChannelRead(std::move(message));
        ctx.fireChannelReadComplete();
    }
    heldBytes_ = 0;
    if (std::exchange(readHeld_, false)) ctx.read();
    ctx.leavePipeline(std::move(token));
}

void Connector::handleInitialRequestHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (head.method == "CONNECT") handleConnectHead(ctx, head);
    else handlePlainHead(ctx, std::move(head));
}

bool Connector::isAimedAtProxy(const std::string& host, std::int64_t port) const {
    auto options = proxy_->options();
    auto bound = proxy_->listeningPort();
    bool isListenerPort = port == options->listenerPort || (bound && port == *bound);
    if (!isListenerPort) return false;
    if (isLocalhost(host)) return true;
    auto literal = connectableHost(host);
    return literal == options->listenerAddress;
}

void Connector::handleConnectHead(ChannelHandlerContext& ctx, const RequestHead& head) {
    logEvent(*proxy_, LogEvent::receivedConnectRequest, head.uri);
    std::string host = head.uri;
    std::optional<std::int64_t> port;
    if (auto colon = head.uri.rfind(':'); colon != std::string::npos) {
        host = head.uri.substr(0, colon);
        port = portNumber(std::string_view(head.uri).substr(colon + 1));
    }
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::int64_t connectPort = port.value_or(443);
    if (!isValidPort(connectPort) || host == Proxy::certificateDownloadHost) return sendErrorResponse(ctx, 400);
    auto destination = upstreamDestination(host, connectPort, *proxy_->options());
    if (isAimedAtProxy(host, connectPort) || isAimedAtProxy(destination.host, destination.port))
        return sendErrorResponse(ctx, 400);
    state_ = ConnectRequestReceived{host, connectPort};
    connectHead_ = head;
}

void Connector::handlePlainHead(ChannelHandlerContext& ctx, RequestHead head) {
    logEvent(*proxy_, LogEvent::receivedInitialRequest, head.uri);
    auto options = proxy_->options();
    auto target = route(head, options->forceTLS ? 443 : 80);
    // HTTP/1.1 requires a Host field; an HTTP/1.0 request in absolute form needs none.
    bool isHTTP10 = head.version.major == 1 && head.version.minor == 0;
    if (!target || (!isHTTP10 && !head.headers.contains("host"))) {
        logEvent(*proxy_, LogEvent::requestWithNoHost, head.uri);
        return sendErrorResponse(ctx, 400);
    }
    const std::string& host = target->host;
    std::int64_t port = target->port;
    if (!isValidPort(port)) return sendErrorResponse(ctx, 400);
    auto destination = upstreamDestination(host, port, *options);
    if (isAimedAtProxy(host, port) || isAimedAtProxy(destination.host, destination.port))
        return sendErrorResponse(ctx, 400);
    if (head.method == "GET" && head.uri == Proxy::certificateDownloadURI) {
        logEvent(*proxy_, LogEvent::requestedCaCert, head.uri);
        state_ = CertificateRequested{};
        return;
    }
    if (options->forceTLS) logEvent(*proxy_, LogEvent::redirectedTLS, target->hostField);
    head.uri = originForm(head.uri);
    head.headers.replaceOrAdd("Host", target->hostField);
    plainAuthority_ = target->authority();
    heldRequestRecorded_ = false;
    auto expectations = head.headers.tokens("expect");
    expectsContinue_ = std::find(expectations.begin(), expectations.end(), "100-continue") != expectations.end();
    std::vector<Message> pending;
    pending.emplace_back(std::move(head));
    state_ = RequestHeadBeganConnecting{std::move(pending), host, options->forceTLS};
    connect(ctx, host, port, options->forceTLS ? std::optional(host) : std::nullopt, options->forceTLS);
}

void Connector::sendErrorResponse(ChannelHandlerContext& ctx, int status, const std::string& reason) {
    sendAnswer(ctx, ProxyAnswer::make(status, reason));
}

void Connector::sendAnswer(ChannelHandlerContext& ctx, ProxyAnswer answer) {
    if (std::holds_alternative<Forwarding>(state_)) unsplice(ctx);
    state_ = Closed{};
    std::move(answer).send(ctx);
}

void Connector::answerFailedUpstream(ChannelHandlerContext& ctx, Message message, bool isEnd) {
    heldBytes_ += sizeOf(message);
    failedRequest_.push_back(std::move(message));
    // A request larger than what is held is answered as far as it came.
    if (isEnd || heldBytes_ > kMaximumHeldBytes) answerFailure(ctx, 502, *upstreamFailure_);
}

void Connector::answerFailure(ChannelHandlerContext& ctx, int status, const std::string& reason,
                              std::optional<RequestHead> arrivingHead) {
    auto answer = ProxyAnswer::make(status, reason);
    recordAnswer(ctx, answer.head, answer.body, std::move(arrivingHead));
    sendAnswer(ctx, std::move(answer));
}

void Connector::recordAnswer(ChannelHandlerContext& ctx, const ResponseHead& head, const ByteBuffer& body,
                             std::optional<RequestHead> arrivingHead) {
    Target target{.host = stateHost(state_), .port = targetPort_, .isSSL = false};
    const std::vector<Message>* held = nullptr;
    std::visit(overloaded{
                   [&](const ConnectRequestReceived& s) {
                       target.port = s.port;
                       target.host = s.host;
                   },
                   [&](const RequestHeadBeganConnecting& s) {
                       held = &s.pendingBytes;
                       target.isSSL = s.targetTLS;
                   },
                   [&](const AwaitingRequestEnd& s) {
                       held = &s.pendingBytes;
                       target.isSSL = s.targetTLS;
                   },
                   [&](const AwaitingPeerConnection& s) {
                       held = &s.pendingBytes;
                       target.isSSL = s.targetTLS;
                   },
                   [&](const UpgradeComplete& s) {
                       held = &s.pendingBytes;
                       target.isSSL = s.targetTLS;
                   },
                   [&](const Forwarding& s) {
                       target.host = s.host;
                       target.isSSL = s.targetTLS;
                   },
                   [](const auto&) {},
               },
               state_);
    if (auto* forwarding = std::get_if<Forwarding>(&state_); forwarding && !arrivingHead && failedRequest_.empty()) {
        // A request went upstream on the spliced pipelines: its transaction takes the answer.
        auto writer = forwarding->responseWriter.lock();
        auto coordinator = writer ? writer->coordinator() : nullptr;
        if (coordinator && !coordinator->hasResponse()) coordinator->answeredLocally(recordedHead(head), body, ctx);
        return;
    }
    std::vector<Message> request;
    if (arrivingHead) request.emplace_back(std::move(*arrivingHead));
    else if (!failedRequest_.empty()) request = std::exchange(failedRequest_, {});
    else if (held) request = *held;
    else if (std::holds_alternative<ConnectRequestReceived>(state_) && connectHead_) request.emplace_back(*connectHead_);
    if (request.empty() || !std::holds_alternative<RequestHead>(request.front())) return;
    recordedRequest(ctx, request, std::move(target))->answeredLocally(recordedHead(head), body, ctx);
}

std::shared_ptr<TransactionCoordinator> Connector::recordedRequest(ChannelHandlerContext& ctx,
                                                                   const std::vector<Message>& request, Target target) {
    auto coordinator = std::make_shared<TransactionCoordinator>(std::make_shared<ProxyRecordingHost>(proxy_), std::nullopt,
                                                                std::move(target));
    for (const Message& message : request) {
        std::visit(overloaded{
                       [&](const RequestHead& part) { coordinator->requestHead(recordedHead(part), ctx); },
                       [&](const ByteBuffer& part) { coordinator->requestBody(part, ctx); },
                       [&](const RequestEnd& part) { coordinator->requestEnd(recordedTrailers(part.trailers), ctx); },
                       [](const auto&) {},
                   },
                   message);
    }
    return coordinator;
}

std::string Connector::originText(const std::string& host) const {
    const bool isIPv6 = host.find(':') != std::string::npos;
    return (isIPv6 ? "[" + host + "]" : host) + ":" + std::to_string(targetPort_);
}

void Connector::completeConnect(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port) {
    // The target is reached before the CONNECT is answered, so an unreachable one gets 502, not 200.
    tunnelHost_ = host;
    tunnelPort_ = port;
    plainAuthority_.reset();
    connect(ctx, host, port, std::nullopt, false);
}

void Connector::tunnelConnected(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer) {
    tunnelPeer_ = std::move(peer);
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    const std::string host = tunnelHost_;
    const std::int64_t port = tunnelPort_;
    auto reader = std::make_shared<ValidatingSNIHandler>([self, context, channel, host, port](ValidatingSNIResult result) {
        return self->serverNameRead(*context, result, host, port);
    });
    installServerNameReader(ctx.pipeline(), reader).whenSuccess([self, context, channel] {
        self->sendConnectResponse(*context);
        // The request decoder leaves now; bytes the client sent behind its CONNECT come back
        // from it as one ByteBuffer and are fed to the reader (channelRead above).
        self->tunnelReaderInstalled_ = true;
        context->pipeline().removeHandler<HttpRequestDecoder>();
        std::weak_ptr<ChannelHandlerContext> weakContext = context;
        self->silenceTimer_ = context->eventLoop().scheduleAfter(kTunnelSilence, [self, weakContext] {
            if (auto live = weakContext.lock(); live && !live->isRemoved()) self->tunnelSilent(*live);
        });
    });
}

void Connector::tunnelSilent(ChannelHandlerContext& ctx) {
    silenceTimer_.reset();
    auto reader = ctx.pipeline().find<ValidatingSNIHandler>();
    if (!reader || reader->hasOutcome() || !reader->bytesRead().empty() || !tunnelPeer_) return;
    // The client waits for its server to speak first: the tunnel becomes a blind relay.
    reader->stop();
    joinTunnelBlind(ctx, tunnelHost_);
    ctx.pipeline().removeHandler(*reader);
}

void Connector::joinTunnelBlind(ChannelHandlerContext& ctx, const std::string& host) {
    state_ = AwaitingPeerConnection{{}, host, false, true};
    connect(ctx, host, tunnelPort_, std::nullopt, false);
}

void Connector::sendConnectResponse(ChannelHandlerContext& ctx) {
    ctx.write(ResponseHead{.version = {1, 0}, .status = 200, .reason = "OK", .headers = {}});
    ctx.writeAndFlush(ResponseEnd{});
}

}  // namespace wirepath
