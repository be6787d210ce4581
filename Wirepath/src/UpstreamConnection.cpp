#include "UpstreamConnection.h"

#include <algorithm>
#include <limits>

#include "Platform/Foundation/Base64.h"
#include "PipelineAssembly.h"
#include "net/Bootstrap.h"
#include "net/NetError.h"
#include "wirepath/Proxy.h"
#include "wirepath/TextMatching.h"

namespace wirepath {

std::optional<std::string> resolvedHost(const std::string& host, const ProxyOptions& options) {
    for (const auto& resolution : options.hostResolutions) {
        if (resolution.isEnabled && matchesWildcard(host, resolution.host)) return resolution.resolution;
    }
    return std::nullopt;
}

UpstreamDestination upstreamDestination(const std::string& host, std::int64_t port, const ProxyOptions& options) {
    UpstreamDestination destination{host, port, {}};
    if (options.redirectHost) {
        destination.host = *options.redirectHost;
        destination.steps.emplace_back(LogEvent::redirectedHost, destination.host);
    }
    if (options.redirectPort) {
        destination.port = *options.redirectPort;
        destination.steps.emplace_back(LogEvent::redirectedPort, destination.host);
    }
    if (auto resolution = resolvedHost(destination.host, options)) {
        destination.host = *resolution;
        destination.steps.emplace_back(LogEvent::resolvedHost, destination.host);
    }
    return destination;
}

std::optional<HttpHeaders::Field> proxyAuthorization(const HTTPProxyConfiguration& proxy) {
    if (!proxy.isAuthenticationEnabled || !proxy.username || !proxy.password) return std::nullopt;
    std::string credentials = *proxy.username + ":" + *proxy.password;
    bool isASCII = std::all_of(credentials.begin(), credentials.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!isASCII) return std::nullopt;
    return HttpHeaders::Field{"Proxy-Authorization",
                              "Basic " + foundation::base64Encode(foundation::Data(credentials.begin(), credentials.end()))};
}

UpstreamConnect planUpstreamConnect(const std::string& host, std::int64_t port, bool usesTLS, const ProxyOptions& options) {
    UpstreamConnect plan{.destination = upstreamDestination(host, port, options),
                         .usesTLS = usesTLS,
                         .serverName = std::nullopt,
                         .socksProxy = std::nullopt,
                         .connectProxy = std::nullopt};
    if (options.socksProxy.isEnabled) plan.socksProxy = options.socksProxy;
    const auto& connectProxy = usesTLS ? options.httpsProxy : options.httpProxy;
    if (connectProxy.isEnabled) plan.connectProxy = connectProxy;
    return plan;
}

std::chrono::nanoseconds connectTimeout(const ProxyOptions& options) {
    if (!options.connectionTimeoutEnabled) return std::chrono::seconds(10);
    constexpr auto maxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000;
    return std::chrono::seconds(std::clamp<std::int64_t>(options.connectionTimeout, 0, maxSeconds));
}

std::string connectableHost(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

Future<std::shared_ptr<Channel>> connectUpstream(const std::shared_ptr<EventLoop>& loop, const Proxy& proxy,
                                                 const UpstreamConnect& connect) {
    // Every port on the way, not only the first hop's, must be one a socket or a handshake can carry.
    std::vector<std::pair<const char*, std::int64_t>> ports{{"destination", connect.destination.port}};
    if (connect.connectProxy) ports.emplace_back("CONNECT proxy", connect.connectProxy->port);
    if (connect.socksProxy) ports.emplace_back("SOCKS proxy", connect.socksProxy->port);
    for (const auto& [what, port] : ports) {
        if (port < 1 || port > 65535) {
            return Future<std::shared_ptr<Channel>>::failed(
                *loop, std::make_exception_ptr(std::invalid_argument(std::string(what) + " port out of range: " + std::to_string(port))));
        }
    }
    // The first hop: the SOCKS proxy, else the CONNECT proxy, else the destination itself.
    std::string host = connect.destination.host;
    std::int64_t port = connect.destination.port;
    if (connect.socksProxy) {
        host = connect.socksProxy->host;
        port = connect.socksProxy->port;
    } else if (connect.connectProxy) {
        host = connect.connectProxy->host;
        port = connect.connectProxy->port;
    }
    auto timeout = connectTimeout(*proxy.options());
    auto initializer = [context = proxy.sslClientContext(), connect, timeout](Channel& channel) {
        // One budget from the connect's start: a silent proxy fails the connection at the deadline.
        auto now = channel.eventLoop().now();
        auto delay = std::chrono::duration_cast<EventLoop::Clock::duration>(timeout);
        auto deadline = delay >= EventLoop::never() - now ? EventLoop::never() : now + delay;
        return installUpstreamInitializer(channel, context, connect, deadline);
    };
    return ClientBootstrap(loop)
        .options(connectionOptions())
        .connectTimeout(timeout)
        .initializer(initializer)
        .connect(connectableHost(host), static_cast<std::uint16_t>(port));
}

}  // namespace wirepath
