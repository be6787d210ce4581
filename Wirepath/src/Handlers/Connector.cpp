#include "Handlers/Connector.h"

#include <charconv>

#include "PipelineAssembly.h"
#include "ProxyLog.h"
#include "SSLServerBuilder.h"
#include "UpstreamConnection.h"
#include "net/Channel.h"
#include "net/http/HttpRequestDecoder.h"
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

}  // namespace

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
                if (isEnd) sendCACertificate(ctx);
                else incorrect();
            },
            [&](Closed&) { logEvent(*proxy_, LogEvent::requestWhileClosed); },
        },
        state_);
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

void Connector::channelInactive(ChannelHandlerContext& ctx) {
    // The client went away before the splice: an upstream channel made for it goes too.
    if (auto* waiting = std::get_if<AwaitingRequestEnd>(&state_); waiting && waiting->peerChannel)
        waiting->peerChannel->close();
    if (!std::holds_alternative<UpgradeComplete>(state_)) state_ = Closed{};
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
}

void Connector::handlePlainHead(ChannelHandlerContext& ctx, RequestHead head) {
    logEvent(*proxy_, LogEvent::receivedInitialRequest, head.uri);
    auto hostValue = head.headers.first("host");
    if (!hostValue) {
        logEvent(*proxy_, LogEvent::requestWithNoHost, head.uri);
        return sendErrorResponse(ctx, 400);
    }
    auto options = proxy_->options();
    std::int64_t port = options->forceTLS ? 443 : 80;
    std::string host = *hostValue;
    // The port follows the last colon, except inside a bracketed IPv6 literal.
    auto colon = hostValue->rfind(':');
    auto bracket = hostValue->rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        host = hostValue->substr(0, colon);
        if (auto explicitPort = portNumber(std::string_view(*hostValue).substr(colon + 1))) port = *explicitPort;
    }
    if (!isValidPort(port)) return sendErrorResponse(ctx, 400);
    auto destination = upstreamDestination(host, port, *options);
    if (isAimedAtProxy(host, port) || isAimedAtProxy(destination.host, destination.port))
        return sendErrorResponse(ctx, 400);
    if (head.method == "GET" && head.uri == Proxy::certificateDownloadURI) {
        logEvent(*proxy_, LogEvent::requestedCaCert, head.uri);
        state_ = CertificateRequested{};
        return;
    }
    if (options->forceTLS) logEvent(*proxy_, LogEvent::redirectedTLS, *hostValue);
    head.uri = originForm(head.uri);
    std::vector<Message> pending;
    pending.emplace_back(std::move(head));
    state_ = RequestHeadBeganConnecting{std::move(pending), host, options->forceTLS};
    connect(ctx, host, port, options->forceTLS ? std::optional(host) : std::nullopt, options->forceTLS);
}

void Connector::sendErrorResponse(ChannelHandlerContext& ctx, int status) {
    state_ = Closed{};
    ResponseHead head{.version = {1, 1}, .status = status, .reason = std::string(standardReason(status)),
                      .headers = {{"Content-Length", "0"}, {"Connection", "close"}}};
    ctx.write(std::move(head));
    auto written = ctx.makePromise();
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    written.future().whenComplete([context, channel](const Result<void>&) { context->close(); });
    ctx.writeAndFlush(ResponseEnd{}, written);
}

void Connector::sendCACertificate(ChannelHandlerContext& ctx) {
    foundation::Data der;
    try {
        der = proxy_->sslServerBuilder().caCertificateData();
    } catch (...) {
        logEvent(*proxy_, LogEvent::cannotWriteCaCert);
        return sendErrorResponse(ctx, 500);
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
    logEvent(*proxy_, LogEvent::caCertResponse);
}

void Connector::completeConnect(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port) {
    auto self = std::static_pointer_cast<Connector>(ctx.handlerPtr());
    auto context = ctx.shared_from_this();
    auto channel = ctx.channelPtr();
    auto reader = std::make_shared<ValidatingSNIHandler>([self, context, channel, host, port](ValidatingSNIResult result) {
        return self->serverNameRead(*context, result, host, port);
    });
    installServerNameReader(ctx.pipeline(), reader).whenSuccess([self, context, channel] {
        self->sendConnectResponse(*context);
        // The request decoder leaves now; bytes the client sent behind its CONNECT come back
        // from it as one ByteBuffer and are fed to the reader (channelRead above).
        self->tunnelReaderInstalled_ = true;
        context->pipeline().removeHandler<HttpRequestDecoder>();
    });
}

void Connector::sendConnectResponse(ChannelHandlerContext& ctx) {
    ctx.write(ResponseHead{.version = {1, 0}, .status = 200, .reason = "OK", .headers = {}});
    ctx.writeAndFlush(ResponseEnd{});
}

}  // namespace wirepath
