#include "Handlers/HTTPProxyConnector.h"

#include <string_view>

#include "net/Channel.h"
#include "net/NetError.h"
#include "wirepath/TextMatching.h"

namespace wirepath {

namespace {

std::string_view kindText(HTTPProxyConnector::Error::Kind kind) {
    using Kind = HTTPProxyConnector::Error::Kind;
    switch (kind) {
    case Kind::proxyAuthenticationRequired: return "Proxy Authentication Required";
    case Kind::invalidProxyResponseHead: return "Invalid Proxy Response Head: ";
    case Kind::invalidProxyResponse: return "Invalid Proxy Response";
    case Kind::remoteConnectionClosed: return "Remote Connection Closed";
    case Kind::httpProxyHandshakeTimeout: return "HTTP Proxy Handshake Timeout";
    case Kind::noResult: return "No Result";
    case Kind::channelUnexpectedlyInactive: return "Channel Unexpectedly Inactive";
    case Kind::droppedWrites: return "Handler Was Removed with Writes Left in the Buffer";
    }
    return "";
}

// One line: "HTTP/1.1 403 Forbidden [Server: squid; Content-Length: 0]".
std::string headText(const ResponseHead& head) {
    std::string reason = head.reason.empty() ? std::string(standardReason(head.status)) : head.reason;
    std::string text = "HTTP/" + std::to_string(head.version.major) + "." + std::to_string(head.version.minor) + " " +
                       std::to_string(head.status);
    if (!reason.empty()) text += " " + reason;
    if (!head.headers.empty()) {
        text += " [";
        bool first = true;
        for (const auto& [name, value] : head.headers) {
            if (!first) text += "; ";
            text += name + ": " + value;
            first = false;
        }
        text += "]";
    }
    return text;
}

class HTTPProxyConnectorCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "wirepath.httpProxyConnector"; }
    std::string message(int value) const override {
        std::string text(kindText(static_cast<HTTPProxyConnector::Error::Kind>(value)));
        if (text.ends_with(": ")) text.resize(text.size() - 2);
        return text.empty() ? "Unknown HTTP proxy handshake error" : text;
    }
};

}  // namespace

const std::error_category& httpProxyConnectorCategory() {
    static const HTTPProxyConnectorCategory category;
    return category;
}

std::error_code make_error_code(HTTPProxyConnector::Error::Kind kind) {
    return {static_cast<int>(kind), httpProxyConnectorCategory()};
}

HTTPProxyConnector::Error::Error(Kind kind, std::optional<ResponseHead> head, SourceLocation site) {
    std::string reason(kindText(kind));
    if (head) reason += headText(*head);
    std::string description = reason + " (" + site.file_name() + ": " + std::to_string(site.line()) + ")";
    store_ = std::make_shared<const Storage>(Storage{kind, std::move(head), site.file_name(),
                                                     static_cast<unsigned>(site.line()), std::move(reason),
                                                     std::move(description)});
}

std::error_code HTTPProxyConnector::Error::code() const { return make_error_code(kind()); }

HTTPProxyConnector::Error HTTPProxyConnector::Error::proxyAuthenticationRequired(SourceLocation site) {
    return Error(Kind::proxyAuthenticationRequired, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::invalidProxyResponseHead(ResponseHead head, SourceLocation site) {
    return Error(Kind::invalidProxyResponseHead, std::move(head), site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::invalidProxyResponse(SourceLocation site) {
    return Error(Kind::invalidProxyResponse, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::remoteConnectionClosed(SourceLocation site) {
    return Error(Kind::remoteConnectionClosed, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::httpProxyHandshakeTimeout(SourceLocation site) {
    return Error(Kind::httpProxyHandshakeTimeout, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::noResult(SourceLocation site) {
    return Error(Kind::noResult, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::channelUnexpectedlyInactive(SourceLocation site) {
    return Error(Kind::channelUnexpectedlyInactive, std::nullopt, site);
}
HTTPProxyConnector::Error HTTPProxyConnector::Error::droppedWrites(SourceLocation site) {
    return Error(Kind::droppedWrites, std::nullopt, site);
}

std::size_t HTTPProxyConnector::Error::hashValue() const { return std::hash<int>{}(static_cast<int>(kind())); }

HTTPProxyConnector::HTTPProxyConnector(std::string host, std::int64_t port, HttpHeaders headers,
                                       std::vector<std::shared_ptr<ChannelHandler>> handlers, EventLoop::Instant deadline,
                                       Promise<void> promise)
    : handlers_(std::move(handlers)),
      host_(std::move(host)),
      port_(port),
      headers_(std::move(headers)),
      deadline_(deadline),
      promise_(std::move(promise)) {}

std::string HTTPProxyConnector::requestTarget(const std::string& host, std::int64_t port) {
    std::string authority = isIPv6Literal(host) ? "[" + host + "]" : host;
    return authority + ":" + std::to_string(port);
}

void HTTPProxyConnector::handlerAdded(ChannelHandlerContext& ctx) {
    if (ctx.channel().isActive()) sendConnect(ctx);
}

void HTTPProxyConnector::channelActive(ChannelHandlerContext& ctx) {
    sendConnect(ctx);
    ctx.fireChannelActive();
}

void HTTPProxyConnector::sendConnect(ChannelHandlerContext& ctx) {
    if (!std::holds_alternative<Initialized>(state_)) return;
    // Weak: a timer waiting on its loop must not keep the pipeline, and so the loop, alive. The
    // context owns this handler, so a live context means a live handler.
    std::weak_ptr<ChannelHandlerContext> weakContext = ctx.shared_from_this();
    Scheduled timer = ctx.eventLoop().scheduleAt(deadline_, [this, weakContext] {
        auto context = weakContext.lock();
        if (context && !context->isRemoved()) handshakeTimedOut(*context);
    });
    state_ = ConnectSent{timer};
    ctx.write(RequestHead{.method = "CONNECT", .uri = requestTarget(host_, port_), .version = {1, 1}, .headers = headers_});
    ctx.write(RequestEnd{});
    ctx.flush();
}

void HTTPProxyConnector::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (std::holds_alternative<Completed>(state_)) {
        // The tunnel's first bytes, handed on by the leaving response decoder.
        ctx.fireChannelRead(std::move(message));
        return;
    }
    if (isFailed()) return;
    if (auto* head = std::get_if<ResponseHead>(&message); head && std::holds_alternative<ConnectSent>(state_)) {
        receiveHead(ctx, std::move(*head));
    } else if (std::holds_alternative<ResponseEnd>(message) && std::holds_alternative<HeadReceived>(state_)) {
        receiveEnd(ctx);
    } else {
        // A body after the 2xx head (a CONNECT answer has none), or a part out of order.
        fail(ctx, Error::invalidProxyResponse());
    }
}

void HTTPProxyConnector::channelReadComplete(ChannelHandlerContext& ctx) {
    if (std::holds_alternative<Completed>(state_)) {
        ctx.fireChannelReadComplete();
        return;
    }
    // The proxy's answer is read for this handler alone: without auto-read nobody else asks for it.
    if (!isFailed() && !ctx.channel().options().autoRead) ctx.read();
}

void HTTPProxyConnector::receiveHead(ChannelHandlerContext& ctx, ResponseHead head) {
    if (head.status >= 200 && head.status <= 299) {
        state_ = HeadReceived{std::get<ConnectSent>(state_).timer};
    } else if (head.status == 407) {
        fail(ctx, Error::proxyAuthenticationRequired());
    } else {
        fail(ctx, Error::invalidProxyResponseHead(std::move(head)));
    }
}

void HTTPProxyConnector::receiveEnd(ChannelHandlerContext& ctx) {
    cancelTimer();
    state_ = Completed{};
    if (promise_) promise_.succeed();
    std::vector<Future<void>> removals;
    for (const auto& handler : handlers_) removals.push_back(ctx.pipeline().removeHandler(*handler));
    auto context = ctx.shared_from_this();
    whenAllSucceed(removals, ctx.eventLoop()).whenComplete([this, context](const Result<void>& removed) {
        if (context->isRemoved()) return;
        if (!removed.isSuccess()) {
            // The codec would stay in the tunnel's way: nothing held may go out through it.
            return fail(*context, Error::noResult());
        }
        context->pipeline().removeHandler(context);
    });
}

void HTTPProxyConnector::handshakeTimedOut(ChannelHandlerContext& ctx) {
    if (std::holds_alternative<ConnectSent>(state_) || std::holds_alternative<HeadReceived>(state_)) {
        fail(ctx, Error::httpProxyHandshakeTimeout());
    }
}

void HTTPProxyConnector::channelInactive(ChannelHandlerContext& ctx) {
    if (std::holds_alternative<Initialized>(state_)) {
        fail(ctx, Error::channelUnexpectedlyInactive(), Closing::channelAlreadyInactive);
    } else if (std::holds_alternative<ConnectSent>(state_) || std::holds_alternative<HeadReceived>(state_)) {
        fail(ctx, Error::remoteConnectionClosed(), Closing::channelAlreadyInactive);
    }
    ctx.fireChannelInactive();
}

void HTTPProxyConnector::write(ChannelHandlerContext&, Message message, Promise<void> promise) {
    if (auto* failed = std::get_if<Failed>(&state_)) {
        if (promise) promise.fail(std::make_exception_ptr(failed->error));
        return;
    }
    bufferedWrittenMessages_.push_back(BufferedWrite{std::move(message), std::move(promise)});
}

void HTTPProxyConnector::flush(ChannelHandlerContext&) {
    if (!bufferedWrittenMessages_.empty()) flushMark_ = bufferedWrittenMessages_.size() - 1;
}

void HTTPProxyConnector::removeHandler(ChannelHandlerContext& ctx, RemovalToken token) {
    if (!std::holds_alternative<Completed>(state_)) {
        fail(ctx, Error::noResult());
        return ctx.leavePipeline(std::move(token));
    }
    auto held = std::exchange(bufferedWrittenMessages_, {});
    auto mark = std::exchange(flushMark_, std::nullopt);
    for (std::size_t index = 0; index < held.size(); ++index) {
        ctx.write(std::move(held[index].data), std::move(held[index].promise));
        if (mark && index == *mark) ctx.flush();
    }
    ctx.leavePipeline(std::move(token));
}

void HTTPProxyConnector::handlerRemoved(ChannelHandlerContext& ctx) {
    if (std::holds_alternative<Initialized>(state_) || std::holds_alternative<ConnectSent>(state_) ||
        std::holds_alternative<HeadReceived>(state_)) {
        fail(ctx, Error::noResult());
    } else if (!bufferedWrittenMessages_.empty()) {
        // Finished, but taken out without the removal that releases the held writes (a teardown).
        fail(ctx, Error::droppedWrites());
    }
}

void HTTPProxyConnector::fail(ChannelHandlerContext& ctx, const Error& error, Closing closing) {
    if (isFailed()) return;
    cancelTimer();
    state_ = Failed{error};
    auto failure = std::make_exception_ptr(error);
    if (promise_) promise_.fail(failure);
    ctx.fireErrorCaught(failure);
    if (closing == Closing::closeChannel) ctx.close();
    flushMark_.reset();
    for (auto& held : std::exchange(bufferedWrittenMessages_, {})) {
        if (held.promise) held.promise.fail(failure);
    }
}

void HTTPProxyConnector::cancelTimer() {
    if (auto* sent = std::get_if<ConnectSent>(&state_)) sent->timer.cancel();
    if (auto* received = std::get_if<HeadReceived>(&state_)) received->timer.cancel();
}

bool HTTPProxyConnector::isFailed() const { return std::holds_alternative<Failed>(state_); }

}  // namespace wirepath
