#pragma once
// Where an upstream connection goes and how it is opened: the requested host and port, replaced
// by `redirectHost` and `redirectPort`, then by the first enabled host resolution whose pattern
// matches; the upstream SOCKS5 and CONNECT proxies it goes through; the TCP connect on the client's
// own event loop with the connection's channel settings and connect timeout; and the handlers the
// initializer puts on the new channel (proxy handshakes, the TLS client toward the origin).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Channel.h"
#include "net/Future.h"
#include "wirepath/LogItem.h"
#include "net/Messages.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath {

class Proxy;

struct UpstreamDestination {
    std::string host;
    std::int64_t port = 0;
    // What replaced the requested host or port, in order, for the log.
    std::vector<std::pair<LogEvent, std::string>> steps;
};

UpstreamDestination upstreamDestination(const std::string& host, std::int64_t port, const ProxyOptions& options);

// The first enabled host resolution whose pattern matches the host.
std::optional<std::string> resolvedHost(const std::string& host, const ProxyOptions& options);

// A host as the socket layer takes it: a bracketed IPv6 literal loses its brackets.
std::string connectableHost(const std::string& host);

// The "Proxy-Authorization" field of basic credentials for a CONNECT proxy: only with
// `isAuthenticationEnabled`, a user name and a password (empty texts count) and pure ASCII.
std::optional<HttpHeaders::Field> proxyAuthorization(const HTTPProxyConfiguration& proxy);

struct UpstreamConnect {
    UpstreamDestination destination;
    bool usesTLS = false;
    // TLS targets: the identity the origin's certificate must carry, sent as the server name
    // unless it is an address literal.
    std::optional<std::string> serverName;
    // The enabled `socksProxy`, and the enabled CONNECT proxy of the connect's kind (`httpsProxy`
    // for TLS, `httpProxy` otherwise). With both, the SOCKS proxy carries the connection to the
    // CONNECT proxy.
    std::optional<SOCKSProxyConfiguration> socksProxy;
    std::optional<HTTPProxyConfiguration> connectProxy;
    // The channel reads nothing until its UpstreamReadHold is taken out.
    bool holdsReads = false;
};

// The plan of a connect without its server name: the destination and the proxies the options enable.
UpstreamConnect planUpstreamConnect(const std::string& host, std::int64_t port, bool usesTLS, const ProxyOptions& options);

// The configured connect timeout, else 10 seconds. It bounds the TCP connect and, from its start,
// the handshakes of the upstream proxies too.
std::chrono::nanoseconds connectTimeout(const ProxyOptions& options);

// Connects on `loop` to the SOCKS proxy, else the CONNECT proxy, else the destination; fails for a
// port outside 1 to 65535, a failed resolution, a refusal or the connect timeout. The proxies'
// handshakes run after that and close the channel when they fail.
Future<std::shared_ptr<Channel>> connectUpstream(const std::shared_ptr<EventLoop>& loop, const Proxy& proxy,
                                                 const UpstreamConnect& connect);

}  // namespace wirepath
