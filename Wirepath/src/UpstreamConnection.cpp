#include "UpstreamConnection.h"

#include <limits>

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

std::string connectableHost(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

Future<std::shared_ptr<Channel>> connectUpstream(const std::shared_ptr<EventLoop>& loop, const Proxy& proxy,
                                                 const UpstreamConnect& connect) {
    const auto& destination = connect.destination;
    if (destination.port < 1 || destination.port > 65535) {
        return Future<std::shared_ptr<Channel>>::failed(
            *loop, std::make_exception_ptr(std::invalid_argument("port out of range: " + std::to_string(destination.port))));
    }
    auto options = proxy.options();
    std::chrono::nanoseconds timeout = std::chrono::seconds(10);
    if (options->connectionTimeoutEnabled) {
        constexpr auto maxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000;
        auto seconds = std::clamp<std::int64_t>(options->connectionTimeout, 0, maxSeconds);
        timeout = std::chrono::seconds(seconds);
    }
    auto initializer = [context = proxy.sslClientContext(), connect](Channel& channel) {
        return installUpstreamInitializer(channel, context, connect);
    };
    return ClientBootstrap(loop)
        .options(connectionOptions())
        .connectTimeout(timeout)
        .initializer(initializer)
        .connect(connectableHost(destination.host), static_cast<std::uint16_t>(destination.port));
}

}  // namespace wirepath
