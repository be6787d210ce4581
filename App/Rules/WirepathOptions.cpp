#include "App/Rules/WirepathOptions.h"

#include "Wirepath/include/wirepath/ProxyOptionsCoding.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void WirepathOptions::encode(KeyedEncoder& e) const { wirepath::encodeProxyOptions(e, *this); }

// Decoding stays the app's own: it reads back what the app stored in its tunnel options, where the connection
// timeout keeps its fraction of a second (the engine reads whole seconds) and the body directory's URL is taken as
// written (the engine refuses one that is not URL text), into the app's records rather than the engine's.
WirepathOptions WirepathOptions::decode(const KeyedDecoder& d) {
    using std::int64_t;
    using std::string;
    using std::vector;
    return {
        .listenerAddress = d.decode<string>("listenerAddress"),
        .listenerPort = d.decode<int64_t>("listenerPort"),
        .redirectHost = d.decodeIfPresent<string>("redirectHost"),
        .redirectPort = d.decodeIfPresent<int64_t>("redirectPort"),
        .forceTLS = d.decode<bool>("forceTLS"),
        .httpProxy = d.decode<HTTPProxyOptions>("httpProxy"),
        .httpsProxy = d.decode<HTTPProxyOptions>("httpsProxy"),
        .socksProxy = d.decode<SOCKSProxyOptions>("socksProxy"),
        .hostResolutions = d.decode<vector<HostResolution>>("hostResolutions"),
        .connectionTimeoutEnabled = d.decode<bool>("connectionTimeoutEnabled"),
        .connectionTimeout = d.decode<double>("connectionTimeout"),
        .requestConnectionClose = d.decode<bool>("requestConnectionClose"),
        .removeCacheHeaders = d.decode<bool>("removeCacheHeaders"),
        .tlsProxyEnabled = d.decode<bool>("tlsProxyEnabled"),
        .tlsHostsInclude = d.decode<vector<EnabledItem>>("tlsHostsInclude"),
        .tlsHostsExclude = d.decode<vector<EnabledItem>>("tlsHostsExclude"),
        .writeContentTypesLimited = d.decode<bool>("writeContentTypesLimited"),
        .writeContentTypes = d.decode<vector<EnabledItem>>("writeContentTypes"),
        .writeWebSockets = d.decode<bool>("writeWebSockets"),
        .interceptRequests = d.decode<bool>("interceptRequests"),
        .interceptResponses = d.decode<bool>("interceptResponses"),
        .interceptHosts = d.decode<vector<EnabledItem>>("interceptHosts"),
        .interceptContentTypesLimited = d.decode<bool>("interceptContentTypesLimited"),
        .interceptContentTypes = d.decode<vector<EnabledItem>>("interceptContentTypes"),
        .interceptRules = d.decode<vector<Rule>>("interceptRules"),
        .rewrites = d.decode<vector<Rewrite>>("rewrites"),
        .channelLimitEnabled = d.decode<bool>("channelLimitEnabled"),
        .channelLimit = d.decode<int64_t>("channelLimit"),
        .memoryLimitEnabled = d.decode<bool>("memoryLimitEnabled"),
        .memoryMarginBytes = d.decode<int64_t>("memoryMarginBytes"),
        .closeIdleChannels = d.decode<bool>("closeIdleChannels"),
        .idleChannelTimeout = d.decode<double>("idleChannelTimeout"),
        .certificateVerification = d.decode<bool>("certificateVerification"),
        .renegotiationSupport = d.decode<bool>("renegotiationSupport"),
        .fileStorageEnabled = d.decode<bool>("fileStorageEnabled"),
        .fileStorageBodySize = d.decode<int64_t>("fileStorageBodySize"),
        .fileStorageMaxSize = d.decode<int64_t>("fileStorageMaxSize"),
        .fileStorageURL = d.decode<string>("fileStorageURL"),
    };
}

}  // namespace tarn
