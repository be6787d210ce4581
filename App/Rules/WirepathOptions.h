#pragma once
// The app's copy of the engine's options record: 38 fields whose keys and encoded forms are the engine's, so
// that what the app sends the tunnel decodes there unchanged. The app only builds and encodes it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "App/Model/HostResolution.h"
#include "App/Rules/EnabledItem.h"
#include "App/Rules/Rewrite.h"
#include "App/Rules/Rule.h"
#include "App/Rules/UpstreamProxy.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

struct WirepathOptions {
    std::string listenerAddress;
    std::int64_t listenerPort = 0;
    std::optional<std::string> redirectHost;
    std::optional<std::int64_t> redirectPort;
    bool forceTLS = false;
    HTTPProxyOptions httpProxy;
    HTTPProxyOptions httpsProxy;
    SOCKSProxyOptions socksProxy;
    std::vector<HostResolution> hostResolutions;
    bool connectionTimeoutEnabled = false;
    double connectionTimeout = 0;  // seconds; the engine reads whole seconds
    bool requestConnectionClose = false;
    bool removeCacheHeaders = false;
    bool tlsProxyEnabled = false;
    std::vector<EnabledItem> tlsHostsInclude;
    std::vector<EnabledItem> tlsHostsExclude;
    bool writeContentTypesLimited = false;
    std::vector<EnabledItem> writeContentTypes;
    bool writeWebSockets = false;
    bool interceptRequests = false;
    bool interceptResponses = false;
    std::vector<EnabledItem> interceptHosts;
    bool interceptContentTypesLimited = false;
    std::vector<EnabledItem> interceptContentTypes;
    std::vector<Rule> interceptRules;
    std::vector<Rewrite> rewrites;
    bool channelLimitEnabled = false;
    std::int64_t channelLimit = 0;
    bool memoryLimitEnabled = false;
    std::int64_t memoryMarginBytes = 0;
    bool closeIdleChannels = false;
    double idleChannelTimeout = 0;  // seconds
    bool certificateVerification = true;
    bool renegotiationSupport = false;
    bool fileStorageEnabled = false;
    std::int64_t fileStorageBodySize = 0;
    std::int64_t fileStorageMaxSize = 0;
    std::string fileStorageURL;  // absolute URL text of the body-file directory

    // Every key always, except the redirect pair when absent; every key but those two required on decoding.
    void encode(foundation::KeyedEncoder& e) const;
    static WirepathOptions decode(const foundation::KeyedDecoder& d);
};

}  // namespace tarn
