#include "App/Rules/WirepathOptions.h"

namespace tarn {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void WirepathOptions::encode(KeyedEncoder& e) const {
    e.encode("listenerAddress", listenerAddress);
    e.encode("listenerPort", listenerPort);
    e.encodeIfPresent("redirectHost", redirectHost);
    e.encodeIfPresent("redirectPort", redirectPort);
    e.encode("forceTLS", forceTLS);
    e.encode("httpProxy", httpProxy);
    e.encode("httpsProxy", httpsProxy);
    e.encode("socksProxy", socksProxy);
    e.encode("hostResolutions", hostResolutions);
    e.encode("connectionTimeoutEnabled", connectionTimeoutEnabled);
    e.encode("connectionTimeout", connectionTimeout);
    e.encode("requestConnectionClose", requestConnectionClose);
    e.encode("removeCacheHeaders", removeCacheHeaders);
    e.encode("tlsProxyEnabled", tlsProxyEnabled);
    e.encode("tlsHostsInclude", tlsHostsInclude);
    e.encode("tlsHostsExclude", tlsHostsExclude);
    e.encode("writeContentTypesLimited", writeContentTypesLimited);
    e.encode("writeContentTypes", writeContentTypes);
    e.encode("writeWebSockets", writeWebSockets);
    e.encode("interceptRequests", interceptRequests);
    e.encode("interceptResponses", interceptResponses);
    e.encode("interceptHosts", interceptHosts);
    e.encode("interceptContentTypesLimited", interceptContentTypesLimited);
    e.encode("interceptContentTypes", interceptContentTypes);
    e.encode("interceptRules", interceptRules);
    e.encode("rewrites", rewrites);
    e.encode("channelLimitEnabled", channelLimitEnabled);
    e.encode("channelLimit", channelLimit);
    e.encode("memoryLimitEnabled", memoryLimitEnabled);
    e.encode("memoryMarginBytes", memoryMarginBytes);
    e.encode("closeIdleChannels", closeIdleChannels);
    e.encode("idleChannelTimeout", idleChannelTimeout);
    e.encode("certificateVerification", certificateVerification);
    e.encode("renegotiationSupport", renegotiationSupport);
    e.encode("fileStorageEnabled", fileStorageEnabled);
    e.encode("fileStorageBodySize", fileStorageBodySize);
    e.encode("fileStorageMaxSize", fileStorageMaxSize);
    e.encode("fileStorageURL", fileStorageURL);
}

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
