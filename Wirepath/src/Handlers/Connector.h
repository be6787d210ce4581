#pragma once
// The front handler of every accepted client connection. It classifies the connection by its
// first request and makes its upstream connection:
//   CONNECT        connects to the target, then answers "HTTP/1.0 200 OK" (502 when the target
//                  cannot be reached), reads the TLS server name from the tunnel's first bytes
//                  (ValidatingSNIHandler), then intercepts the TLS, proxies the plain HTTP the
//                  tunnel carries, or joins it blind: when the TLS is not intercepted, when the
//                  first bytes are neither TLS nor HTTP, or when the client sends nothing for
//                  kTunnelSilence (a protocol whose server speaks first);
//   plain request  connects upstream at once; an unreachable upstream is answered 502 (504 when
//                  the connect timed out) with the reason as text;
//   CA download    "GET http://wirepath.internal/ca.der" is answered with the CA certificate;
//   refusals       no Host, a request aimed at the proxy itself, a CONNECT to the pseudo-host,
//                  a port outside 1 to 65535: 400 and close.
// What arrives while the upstream connection is made is held (reads pause above
// kMaximumHeldBytes) and replayed, in order, into the installed pipeline when Connector leaves.
// A plain request waits for its end before the pipelines go in, unless its held bytes pass the
// bound while the upstream channel is connected: its end would then never come, so the pipelines
// go in at once and the rest of the body follows through them.
// Once the pipelines are in, Connector stays (except on a blind tunnel). On a plain connection it
// routes every later request by its own target: a request for the same host and port goes on to the
// upstream channel in place; one for another authority takes the spliced handlers out, closes that
// channel and is classified like a first request. Every request goes upstream in origin form with
// a Host field made from its target. An upstream channel that fails or closes before a request
// has its response is answered 502 with the reason.
// Every 502 or 504 answered for an origin that could not be reached, or ended before answering, is
// recorded as the exchange the client had: its request as far as it came and that answer. So is a request
// its client abandons while it is held here (no response, status 0), or breaks off in bytes the request
// decoder refuses (the 400 of the protocol-error handler). An end of input closes the connection: a request
// followed at once by a half-close is recorded so, unanswered.
// In: request parts (raw ByteBuffers on a tunnel once the HTTP decoder has gone). Out: response parts.
// Sits behind the HTTP server handlers, ahead of IdleChannelCloser. Runs on its channel's loop,
// and so does the upstream channel it makes: no locking.

#include <chrono>
#include <cstdint>
#include <span>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Handlers/ValidatingSNIHandler.h"
#include "UpstreamConnection.h"
#include "net/ByteBuffer.h"
#include "net/Pipeline.h"
#include "wirepath/Proxy.h"

namespace wirepath {

struct ProxyAnswer;
class ResponseWriter;
class TransactionCoordinator;

class Connector final : public ChannelHandler {
public:
    static constexpr std::size_t kMaximumHeldBytes = 1024 * 1024;
    static constexpr std::chrono::seconds kTunnelSilence{1};

    struct Idle {};
    struct ConnectRequestReceived {
        std::string host;
        std::int64_t port = 0;
    };
    struct RequestHeadBeganConnecting {
        std::vector<Message> pendingBytes;
        std::string host;
        bool targetTLS = false;
    };
    // The upstream channel is connected; the request has not ended yet. `peerChannel` is empty
    // once it has been handed to the pipeline installation before the end (past the bound).
    struct AwaitingRequestEnd {
        std::vector<Message> pendingBytes;
        std::shared_ptr<Channel> peerChannel;
        std::string host;
        bool targetTLS = false;
    };
    struct AwaitingPeerConnection {
        std::vector<Message> pendingBytes;
        std::string host;
        bool targetTLS = false;
        bool isExcludedTLS = false;
    };
    struct UpgradeComplete {
        std::vector<Message> pendingBytes;
        std::string host;
        bool targetTLS = false;
        bool isExcludedTLS = false;
    };
    struct CertificateRequested {};
    struct Closed {};
    // The pipelines are in; requests pass on to `peer`. `authority` ("host:port", the host in lower
    // case) is set on a plain connection, whose requests are routed each by its own target.
    struct Forwarding {
        std::string host;
        std::optional<std::string> authority;
        std::string hostField;  // the Host field of the last request sent on
        std::weak_ptr<Channel> peer;
        std::vector<std::weak_ptr<ChannelHandler>> clientHandlers;
        std::weak_ptr<ResponseWriter> responseWriter;  // holds the transaction awaiting its response
        bool targetTLS = false;
    };
    using State = std::variant<ConnectRequestReceived, RequestHeadBeganConnecting, AwaitingRequestEnd,
                               AwaitingPeerConnection, UpgradeComplete, Idle, CertificateRequested, Closed, Forwarding>;

    // Where a plain request goes: its absolute-form target, else its Host field.
    struct Route {
        std::string host;  // as written; brackets kept
        std::int64_t port = 0;
        std::string hostField;  // the Host field sent upstream
        std::string authority() const;
    };

    // Opens the upstream channel: connectUpstream, or an in-memory stand-in in handler tests.
    using UpstreamConnector = std::function<Future<std::shared_ptr<Channel>>(const std::shared_ptr<EventLoop>&,
                                                                             const Proxy&, const UpstreamConnect&)>;

    explicit Connector(std::shared_ptr<Proxy> proxy, UpstreamConnector connectUpstream = wirepath::connectUpstream)
        : proxy_(std::move(proxy)), connectUpstream_(std::move(connectUpstream)) {}

    MessageKinds outboundIn() const override { return kHttpResponseParts; }
    MessageKinds outboundOut() const override { return kHttpResponseParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void read(ChannelHandlerContext& ctx) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

    const State& state() const { return state_; }

    // The request target in origin form: path (or "/") and query of a URI reference; a target
    // that is no URI reference stays as it is.
    static std::string originForm(const std::string& target);
    // A port written as a signed decimal integer; nothing for anything else.
    static std::optional<std::int64_t> portNumber(std::string_view text);
    // The route of a plain request: the authority of an absolute-form target wins over the Host
    // field (RFC 9112 3.2.2). Nothing without either, or with a port that is no number.
    static std::optional<Route> route(const RequestHead& head, std::int64_t defaultPort);
    // Whether the first bytes of a tunnel begin like an HTTP request line (a method token and a space).
    static bool looksLikeHTTPRequest(std::span<const std::uint8_t> bytes);

private:
    // The front: classification of the first request.
    void handleInitialRequestHead(ChannelHandlerContext& ctx, RequestHead head);
    void handleConnectHead(ChannelHandlerContext& ctx, const RequestHead& head);
    void handlePlainHead(ChannelHandlerContext& ctx, RequestHead head);
    bool isAimedAtProxy(const std::string& host, std::int64_t port) const;
    void sendErrorResponse(ChannelHandlerContext& ctx, int status, const std::string& reason = {});
    void sendAnswer(ChannelHandlerContext& ctx, ProxyAnswer answer);
    // The answer to a request whose origin could not be reached or ended first: sent and recorded.
    void answerFailedUpstream(ChannelHandlerContext& ctx, Message message, bool isEnd);
    void answerFailure(ChannelHandlerContext& ctx, int status, const std::string& reason,
                       std::optional<RequestHead> arrivingHead = std::nullopt);
    // Records the proxy's own answer with the request it answers: the transaction under way on the
    // spliced pipelines, else the request held here (or `arrivingHead`).
    void recordAnswer(ChannelHandlerContext& ctx, const ResponseHead& head, const ByteBuffer& body,
                      std::optional<RequestHead> arrivingHead);
    // A transaction of `request` (held request parts, head first), for the proxy's own answer or its lack.
    std::shared_ptr<TransactionCoordinator> recordedRequest(ChannelHandlerContext& ctx, const std::vector<Message>& request,
                                                           Target target);
    // The request held while its upstream connection is made, when there is one.
    const std::vector<Message>* heldRequest() const;
    void recordHeldRequest(ChannelHandlerContext& ctx, std::exception_ptr error, bool closed);
    // "host:port" of the origin the connection is for.
    std::string originText(const std::string& host) const;
    void forward(ChannelHandlerContext& ctx, Message message);
    void routeRequest(ChannelHandlerContext& ctx, RequestHead head);
    void unsplice(ChannelHandlerContext& ctx);
    void replay(ChannelHandlerContext& ctx, std::vector<Message> held);
    void upstreamEnded(ChannelHandlerContext& ctx, std::exception_ptr error);
    void connectFailed(ChannelHandlerContext& ctx, std::exception_ptr error);
    void completeConnect(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port);
    void sendConnectResponse(ChannelHandlerContext& ctx);
    void hold(ChannelHandlerContext& ctx, std::vector<Message>& pending, Message message);

    // The upstream connection (ConnectorUpstream.cpp).
    Future<void> serverNameRead(ChannelHandlerContext& ctx, const ValidatingSNIResult& result, const std::string& host,
                                std::int64_t port);
    Future<void> decideTLS(ChannelHandlerContext& ctx, const std::optional<std::string>& serverName,
                           const std::string& host, std::int64_t port);
    bool shouldInterceptTLS(const std::string& host) const;
    void connectTunnel(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port,
                       const std::optional<std::string>& serverName, bool targetTLS);
    void connect(ChannelHandlerContext& ctx, const std::string& host, std::int64_t port,
                 const std::optional<std::string>& serverName, bool usesTLS);
    void tunnelConnected(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer);
    void tunnelSilent(ChannelHandlerContext& ctx);
    void joinTunnelBlind(ChannelHandlerContext& ctx, const std::string& host);
    void peerConnected(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer, const std::string& destinationHost);
    void logConnected(Channel& peer, bool usesTLS, const std::string& reported);
    void passThrough(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer, const std::string& host);
    void configurePipelines(ChannelHandlerContext& ctx, std::shared_ptr<Channel> peer, const std::string& host,
                            bool targetTLS);
    void configurePipelinesBeforeRequestEnd(ChannelHandlerContext& ctx);
    void spliced(ChannelHandlerContext& ctx, const std::shared_ptr<Channel>& peer, const std::string& host,
                 const std::optional<std::string>& authority,
                 const std::vector<std::shared_ptr<ChannelHandler>>& clientHandlers);
    void closeBoth(ChannelHandlerContext& ctx, const std::shared_ptr<Channel>& peer);

    std::shared_ptr<Proxy> proxy_;
    UpstreamConnector connectUpstream_;
    State state_ = Idle{};
    // The port the client asked for, after a redirect: the Target's port.
    std::int64_t targetPort_ = 0;
    // The server-name reader is in place: raw bytes reaching Connector came out of the leaving
    // request decoder and belong in front of the reader.
    bool tunnelReaderInstalled_ = false;
    std::size_t heldBytes_ = 0;
    bool readHeld_ = false;
    // A CONNECT's upstream channel, made before the reply; it reads nothing until the tunnel's
    // road is decided and its handlers are in.
    std::shared_ptr<Channel> tunnelPeer_;
    std::string tunnelHost_;
    std::int64_t tunnelPort_ = 0;
    std::optional<Scheduled> silenceTimer_;
    // What the tunnel's connect logs, held until the road that uses the channel is known.
    std::vector<std::pair<LogEvent, std::string>> tunnelLog_;
    // A request has gone upstream and its response has not begun.
    bool awaitingResponse_ = false;
    bool requestForwarded_ = false;
    // Why a tunnel's upstream failed before any request came: the next one is answered 502 with it, once it
    // has come whole (held here, up to kMaximumHeldBytes), so that its record has its end.
    std::optional<std::string> upstreamFailure_;
    std::vector<Message> failedRequest_;
    // The plain request being connected waits for "100 Continue" before it sends its body.
    bool expectsContinue_ = false;
    // The CONNECT request, recorded with the answer when its target cannot be reached.
    std::optional<RequestHead> connectHead_;
    // The route of the plain request whose upstream connection is being made.
    std::optional<std::string> plainAuthority_;
    // The client connection's first failure: why a request held here ended without an answer.
    std::exception_ptr clientFailure_;
    // The request held here has been recorded as one its client abandoned.
    bool heldRequestRecorded_ = false;
};

}  // namespace wirepath
