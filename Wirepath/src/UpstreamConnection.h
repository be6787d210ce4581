#pragma once
// Where an upstream connection goes and how it is opened: the requested host and port, replaced
// by `redirectHost` and `redirectPort`, then by the first enabled host resolution whose pattern
// matches; the TCP connect on the client's own event loop with the connection's channel settings
// and connect timeout; and, for TLS targets, a TLS client handler toward the origin.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/Channel.h"
#include "net/Future.h"
#include "wirepath/LogItem.h"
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

struct UpstreamConnect {
    UpstreamDestination destination;
    bool usesTLS = false;
    // TLS targets: the identity the origin's certificate must carry, sent as the server name
    // unless it is an address literal.
    std::optional<std::string> serverName;
};

// Connects on `loop`; fails for a port outside 1 to 65535, a failed resolution, a refusal or the
// connect timeout.
Future<std::shared_ptr<Channel>> connectUpstream(const std::shared_ptr<EventLoop>& loop, const Proxy& proxy,
                                                 const UpstreamConnect& connect);

}  // namespace wirepath
