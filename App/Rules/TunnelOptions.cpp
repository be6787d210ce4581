#include "App/Rules/TunnelOptions.h"

#include <cmath>
#include <limits>

#include "Platform/Foundation/JSON.h"

namespace tarn {

namespace {

constexpr const char* listenerAddress = "127.0.0.1";
constexpr std::int64_t listenerPort = 8080;
constexpr std::int64_t memoryMarginBytes = 1000000;
constexpr std::int64_t fileStorageBodySize = 2048;
constexpr std::int64_t bytesPerGigabyte = 1000000000;
// Far beyond any useful connect time-out, and well inside what the engine's whole-second field holds.
constexpr double longestConnectionTimeout = 1e9;

bool isValidPort(std::int64_t port) { return port >= 1 && port <= 65535; }

template <class Proxy> Proxy withUsablePort(Proxy proxy) {
    if (!isValidPort(proxy.port)) {
        proxy.port = Proxy{}.port;
        proxy.isEnabled = false;
    }
    return proxy;
}

std::vector<EnabledItem> enabledItems(const std::vector<std::string>& patterns) {
    std::vector<EnabledItem> items;
    items.reserve(patterns.size());
    for (const std::string& pattern : patterns) items.push_back({pattern, true});
    return items;
}

double wholeSeconds(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds < 0) return fallback;
    return std::min(std::ceil(seconds), longestConnectionTimeout);
}

std::int64_t fileStorageMaxSize(std::int64_t gigabytes) {
    gigabytes = std::max<std::int64_t>(1, gigabytes);
    if (gigabytes > std::numeric_limits<std::int64_t>::max() / bytesPerGigabyte)
        return std::numeric_limits<std::int64_t>::max();
    return gigabytes * bytesPerGigabyte;
}

}  // namespace

void TunnelOptions::encode(foundation::KeyedEncoder& e) const {
    e.encode("deviceUUID", deviceUUID);
    e.encodeIfPresent("receiver", receiver);
    e.encode("notificationReceiverStatus", notificationReceiverStatus);
    e.encode("notificationProxyStatus", notificationProxyStatus);
    e.encode("notificationMatchReplace", notificationMatchReplace);
    e.encode("notificationChannelLimit", notificationChannelLimit);
    e.encode("notificationErrors", notificationErrors);
    e.encode("proxyOptions", proxyOptions);
}

TunnelOptions TunnelOptions::decode(const foundation::KeyedDecoder& d) {
    return {
        .deviceUUID = d.decode<foundation::UUID>("deviceUUID"),
        .receiver = d.decodeIfPresent<Receiver>("receiver"),
        .notificationReceiverStatus = d.decode<bool>("notificationReceiverStatus"),
        .notificationProxyStatus = d.decode<bool>("notificationProxyStatus"),
        .notificationMatchReplace = d.decode<bool>("notificationMatchReplace"),
        .notificationChannelLimit = d.decode<bool>("notificationChannelLimit"),
        .notificationErrors = d.decode<bool>("notificationErrors"),
        .proxyOptions = d.decode<WirepathOptions>("proxyOptions"),
    };
}

foundation::Object TunnelOptions::startOptions() const {
    foundation::Value parsed = foundation::parseJSON(foundation::toJSON(foundation::encode(*this)));
    return std::move(*parsed.get<foundation::Object>());
}

TunnelOptions makeTunnelOptions(const Settings& settings, const TunnelOptionsSources& sources) {
    WirepathOptions options{
        .listenerAddress = listenerAddress,
        .listenerPort = listenerPort,
        .redirectHost = std::nullopt,
        .redirectPort = std::nullopt,
        .forceTLS = false,
        .httpProxy = withUsablePort(settings.upstreamProxyHTTP()),
        .httpsProxy = withUsablePort(settings.upstreamProxyHTTPS()),
        .socksProxy = withUsablePort(settings.upstreamProxySOCKS()),
        .hostResolutions = settings.hostResolutions(),
        .connectionTimeoutEnabled = settings.connectionTimeoutEnabled(),
        .connectionTimeout = wholeSeconds(settings.connectionTimeout(), 30),
        .requestConnectionClose = settings.setConnectionClose(),
        .removeCacheHeaders = settings.removeCacheHeaders(),
        .tlsProxyEnabled = settings.tlsProxyEnabled(),
        .tlsHostsInclude = enabledItems(settings.tlsHostsInclude()),
        .tlsHostsExclude = enabledItems(settings.tlsHostsExclude()),
        .writeContentTypesLimited = settings.writeContentTypesLimited(),
        .writeContentTypes = settings.writeContentTypes(),
        .writeWebSockets = true,
        .interceptRequests = false,
        .interceptResponses = false,
        .interceptHosts = {},
        .interceptContentTypesLimited = false,
        .interceptContentTypes = {},
        .interceptRules = {},
        .rewrites = settings.rewritesUseProject() ? sources.documentRewrites.value_or(std::vector<Rewrite>{})
                                                  : settings.rewrites(),
        .channelLimitEnabled = settings.limitChannels(),
        .channelLimit = settings.channelLimit(),
        .memoryLimitEnabled = true,
        .memoryMarginBytes = memoryMarginBytes,
        .closeIdleChannels = settings.closeIdleChannels(),
        .idleChannelTimeout = std::isfinite(settings.idleChannelTimeout()) ? settings.idleChannelTimeout() : 5,
        .certificateVerification = settings.certificateVerification(),
        .renegotiationSupport = settings.renegotiationSupport(),
        .fileStorageEnabled = !sources.isReceiverEnabled,
        .fileStorageBodySize = fileStorageBodySize,
        .fileStorageMaxSize = fileStorageMaxSize(settings.recordedCacheSize()),
        .fileStorageURL = directoryURL(sources.dataDirectory),
    };
    return {
        .deviceUUID = settings.deviceUUID(),
        .receiver = sources.isReceiverEnabled ? settings.pairedReceiver() : std::nullopt,
        .notificationReceiverStatus = settings.notificationReceiverStatus(),
        .notificationProxyStatus = settings.notificationProxyStatus(),
        .notificationMatchReplace = settings.notificationMatchReplace(),
        .notificationChannelLimit = settings.notificationChannelLimit(),
        .notificationErrors = settings.notificationErrors(),
        .proxyOptions = std::move(options),
    };
}

std::string directoryURL(const std::filesystem::path& directory) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string path = std::filesystem::absolute(directory).lexically_normal().string();
    if (path.empty() || path.back() != '/') path += '/';
    std::string url = "file://";
    for (const unsigned char c : path) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (unreserved) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 0xF];
        }
    }
    return url;
}

}  // namespace tarn
