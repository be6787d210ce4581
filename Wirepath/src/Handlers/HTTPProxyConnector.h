#pragma once
// Opens a tunnel through an upstream HTTP proxy. When the channel is active it sends
// "CONNECT host:port HTTP/1.1" with the given header fields (no Host field), holds every write
// from the handlers behind it, and waits for the proxy's answer. A 2xx head followed by the
// response end stands the tunnel up: the HTTP codec handlers in front of it leave, then it leaves
// itself, writing the held messages in order with their flush boundaries. From then on the
// channel carries the tunnel's raw bytes.
// A refusal, a broken connection, the deadline or an early removal fails it with an Error: the
// held writes and every later write fail with that error, the error travels on as errorCaught,
// and the channel closes (unless it failed because the channel went inactive).
// In: response parts from the response decoder, consumed; once the tunnel stands, the tunnel's
//     bytes are passed on. Out: its own request parts; anything from behind is held.
// Sits in an upstream pipeline behind the SOCKS5 handler, if any, and ahead of the TLS client:
//   HttpRequestEncoder, HttpResponseDecoder, HTTPProxyConnector(host, port, headers, {encoder, decoder}, deadline)
// Runs on its channel's event loop; no locking.

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "SourceLocation.h"
#include "net/EventLoop.h"
#include "net/Pipeline.h"

namespace wirepath {

class HTTPProxyConnector final : public ChannelHandler {
public:
    // Why a handshake failed, with the site that raised it. Two errors are equal, and hash alike,
    // when their kinds are; the response head and the site are not compared. As a std::error_code
    // (code()) the kind is in httpProxyConnectorCategory().
    class Error final : public std::exception {
    public:
        enum class Kind {
            proxyAuthenticationRequired = 1,
            invalidProxyResponseHead,
            invalidProxyResponse,
            remoteConnectionClosed,
            httpProxyHandshakeTimeout,
            noResult,
            channelUnexpectedlyInactive,
            droppedWrites,
        };

        static Error proxyAuthenticationRequired(SourceLocation site = SourceLocation::current());
        static Error invalidProxyResponseHead(ResponseHead head, SourceLocation site = SourceLocation::current());
        static Error invalidProxyResponse(SourceLocation site = SourceLocation::current());
        static Error remoteConnectionClosed(SourceLocation site = SourceLocation::current());
        static Error httpProxyHandshakeTimeout(SourceLocation site = SourceLocation::current());
        static Error noResult(SourceLocation site = SourceLocation::current());
        static Error channelUnexpectedlyInactive(SourceLocation site = SourceLocation::current());
        static Error droppedWrites(SourceLocation site = SourceLocation::current());

        Kind kind() const { return store_->kind; }
        // The refusing head, for invalidProxyResponseHead.
        const std::optional<ResponseHead>& head() const { return store_->head; }
        std::error_code code() const;
        const std::string& file() const { return store_->file; }
        unsigned line() const { return store_->line; }
        // The kind's text, with the refusing head for invalidProxyResponseHead: what a client is told.
        const std::string& reason() const { return store_->reason; }
        // The reason, then " (file: line)".
        const std::string& description() const { return store_->description; }
        const char* what() const noexcept override { return store_->description.c_str(); }
        std::size_t hashValue() const;

        friend bool operator==(const Error& a, const Error& b) { return a.kind() == b.kind(); }

    private:
        struct Storage {
            Kind kind;
            std::optional<ResponseHead> head;
            std::string file;
            unsigned line;
            std::string reason;
            std::string description;
        };
        Error(Kind kind, std::optional<ResponseHead> head, SourceLocation site);

        std::shared_ptr<const Storage> store_;
    };

    struct BufferedWrite {
        Message data;
        Promise<void> promise;
    };

    struct Initialized {};
    struct ConnectSent {
        Scheduled timer;
    };
    struct HeadReceived {
        Scheduled timer;
    };
    struct Failed {
        Error error;
    };
    struct Completed {};
    using State = std::variant<Initialized, ConnectSent, HeadReceived, Failed, Completed>;

    HTTPProxyConnector(std::string host, std::int64_t port, HttpHeaders headers,
                       std::vector<std::shared_ptr<ChannelHandler>> handlers, EventLoop::Instant deadline,
                       Promise<void> promise = {});

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;
    void channelActive(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void flush(ChannelHandlerContext& ctx) override;

    const State& state() const { return state_; }

    // The CONNECT request target: host, colon, port; an IPv6 literal is bracketed so the
    // authority stays parseable ("[::1]:8443").
    static std::string requestTarget(const std::string& host, std::int64_t port);

private:
    enum class Closing { closeChannel, channelAlreadyInactive };

    void sendConnect(ChannelHandlerContext& ctx);
    void receiveHead(ChannelHandlerContext& ctx, ResponseHead head);
    void receiveEnd(ChannelHandlerContext& ctx);
    void handshakeTimedOut(ChannelHandlerContext& ctx);
    void fail(ChannelHandlerContext& ctx, const Error& error, Closing closing = Closing::closeChannel);
    void cancelTimer();
    bool isFailed() const;

    std::vector<std::shared_ptr<ChannelHandler>> handlers_;
    std::deque<BufferedWrite> bufferedWrittenMessages_;
    // Index in the buffer of the newest message a flush covered.
    std::optional<std::size_t> flushMark_;
    State state_;
    std::string host_;
    std::int64_t port_;
    HttpHeaders headers_;
    EventLoop::Instant deadline_;
    Promise<void> promise_;
};

const std::error_category& httpProxyConnectorCategory();
std::error_code make_error_code(HTTPProxyConnector::Error::Kind kind);

}  // namespace wirepath

template <> struct std::is_error_code_enum<wirepath::HTTPProxyConnector::Error::Kind> : std::true_type {};

template <> struct std::hash<wirepath::HTTPProxyConnector::Error> {
    std::size_t operator()(const wirepath::HTTPProxyConnector::Error& error) const noexcept { return error.hashValue(); }
};
