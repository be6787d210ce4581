#include "Handlers/ProxyMessageFraming.h"

#include <algorithm>
#include <array>

#include "Handlers/WebSocketUpgrader.h"

namespace wirepath {

namespace {

constexpr std::array<std::string_view, 5> kHopByHopFields{"keep-alive", "te", "trailer", "proxy-connection", "upgrade"};

bool isHTTP10(HttpVersion version) { return version.major == 1 && version.minor == 0; }

void succeed(Promise<void>& promise) {
    if (promise) promise.succeed();
}

}  // namespace

void ProxyMessageFraming::removeHopByHopFields(HttpHeaders& headers) {
    auto isFixed = [](std::string_view name) {
        return std::any_of(kHopByHopFields.begin(), kHopByHopFields.end(),
                           [&](std::string_view field) { return equalsIgnoringCase(name, field); });
    };
    // Most messages carry none of them: one look tells.
    bool present = std::any_of(headers.begin(), headers.end(), [&](const HttpHeaders::Field& field) {
        return isFixed(field.first) || equalsIgnoringCase(field.first, "connection");
    });
    if (!present) return;
    bool webSocket = WebSocketUpgrader::isWebSocketUpgrade(headers);
    std::vector<std::string> kept;
    std::vector<std::string> named;
    for (const auto& token : headers.tokens("connection")) {
        bool keeps = token == "close" || token == "keep-alive" || (webSocket && token == "upgrade");
        auto& list = keeps ? kept : named;
        if (std::find(list.begin(), list.end(), token) == list.end()) list.push_back(token);
    }
    headers.removeIf([&](const HttpHeaders::Field& field) {
        const std::string& name = field.first;
        if (equalsIgnoringCase(name, "connection")) return kept.empty();
        if (webSocket && equalsIgnoringCase(name, "upgrade")) return false;
        return isFixed(name) || std::any_of(named.begin(), named.end(), [&](const std::string& token) {
                   return equalsIgnoringCase(name, token);
               });
    });
    if (kept.empty()) return;
    std::string value;
    for (const auto& token : kept) {
        if (!value.empty()) value += ", ";
        value += token == "upgrade" ? "Upgrade" : token;
    }
    headers.replaceOrAdd("Connection", std::move(value));
}

void ProxyMessageFraming::channelRead(ChannelHandlerContext& ctx, Message message) {
    if (auto* head = std::get_if<RequestHead>(&message)) {
        requests_.push_back({.isHead = head->method == "HEAD",
                             .isConnect = head->method == "CONNECT",
                             .closesConnection = !keepsAlive(head->version, head->headers),
                             .version = head->version});
        if (head->method != "CONNECT") removeHopByHopFields(head->headers);
    }
    ctx.fireChannelRead(std::move(message));
}

void ProxyMessageFraming::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    if (auto* head = std::get_if<ResponseHead>(&message)) return writeHead(ctx, std::move(*head), std::move(promise));
    if (auto* end = std::get_if<ResponseEnd>(&message)) return writeEnd(ctx, std::move(*end), std::move(promise));
    if (std::holds_alternative<ByteBuffer>(message) && (bodiless_ || (interim_ && dropsInterim_))) return succeed(promise);
    ctx.write(std::move(message), std::move(promise));
}

void ProxyMessageFraming::writeHead(ChannelHandlerContext& ctx, ResponseHead head, Promise<void> promise) {
    Request request = requests_.empty() ? Request{} : requests_.front();
    interim_ = isInterimStatus(head.status);
    if (interim_) {
        dropsInterim_ = isHTTP10(request.version);
        if (dropsInterim_) return succeed(promise);
        removeHopByHopFields(head.headers);
        return ctx.write(std::move(head), std::move(promise));
    }
    if (!requests_.empty()) requests_.pop_front();
    bool connectEstablished = request.isConnect && head.status >= 200 && head.status < 300;
    bodiless_ = request.isHead || head.status == 204 || head.status == 304 || connectEstablished;
    closesAfter_ = false;
    if (!connectEstablished) removeHopByHopFields(head.headers);
    if (request.closesConnection && !connectEstablished && head.status != 101) {
        head.headers.replaceOrAdd("Connection", "close");
        closesAfter_ = true;
    }
    if (isHTTP10(request.version) && !bodiless_ && head.status != 101 && !head.headers.contains("content-length")) {
        // No chunked coding for an HTTP/1.0 client: the body runs until the connection closes.
        head.headers.remove("transfer-encoding");
        head.headers.replaceOrAdd("Connection", "close");
        head.version = {1, 0};
        closesAfter_ = true;
    }
    ctx.write(std::move(head), std::move(promise));
}

void ProxyMessageFraming::writeEnd(ChannelHandlerContext& ctx, ResponseEnd end, Promise<void> promise) {
    if (interim_) {
        interim_ = false;
        if (std::exchange(dropsInterim_, false)) return succeed(promise);
        return ctx.write(std::move(end), std::move(promise));
    }
    if (std::exchange(bodiless_, false)) {
        // The head may announce a chunked body: its last chunk must not follow either.
        ctx.write(ByteBuffer(), std::move(promise));
    } else {
        ctx.write(std::move(end), std::move(promise));
    }
    if (std::exchange(closesAfter_, false)) {
        auto written = ctx.makePromise();
        written.future().whenComplete([context = ctx.shared_from_this()](const Result<void>&) { context->close(); });
        ctx.writeAndFlush(ByteBuffer(), std::move(written));
    }
}

}  // namespace wirepath
