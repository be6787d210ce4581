#pragma once
// The engine's whole configuration: 38 fields, no defaults. The host hands it over as a JSON-shaped
// dictionary; every required key must be present with a value of its kind, or the whole record is refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "wirepath/Rewrite.h"
#include "wirepath/Rule.h"
#include "wirepath/ValueRecords.h"

namespace wirepath {

struct ProxyOptions {
    std::string listenerAddress{};  // IPv4 or IPv6 literal the listening socket binds to
    std::int64_t listenerPort = 0;
    std::optional<std::string> redirectHost{};
    std::optional<std::int64_t> redirectPort{};
    bool forceTLS = false;
    HTTPProxyConfiguration httpProxy{};   // for upstream connections without TLS
    HTTPProxyConfiguration httpsProxy{};  // for upstream connections with TLS
    SOCKSProxyConfiguration socksProxy{};
    std::vector<HostResolution> hostResolutions{};
    bool connectionTimeoutEnabled = false;
    std::int64_t connectionTimeout = 0;  // seconds
    bool requestConnectionClose = false;
    bool removeCacheHeaders = false;
    bool tlsProxyEnabled = false;
    std::vector<EnabledItem> tlsHostsInclude{};
    std::vector<EnabledItem> tlsHostsExclude{};
    bool writeContentTypesLimited = false;
    std::vector<EnabledItem> writeContentTypes{};
    bool writeWebSockets = false;
    bool interceptRequests = false;
    bool interceptResponses = false;
    std::vector<EnabledItem> interceptHosts{};
    bool interceptContentTypesLimited = false;
    std::vector<EnabledItem> interceptContentTypes{};
    std::vector<Rule> interceptRules{};
    std::vector<Rewrite> rewrites{};
    bool channelLimitEnabled = false;
    std::int64_t channelLimit = 0;  // connections
    bool memoryLimitEnabled = false;
    std::int64_t memoryMarginBytes = 0;
    bool closeIdleChannels = false;
    double idleChannelTimeout = 0;  // seconds
    bool certificateVerification = true;
    bool renegotiationSupport = false;
    bool fileStorageEnabled = false;
    std::int64_t fileStorageBodySize = 0;  // bytes
    std::int64_t fileStorageMaxSize = 0;   // bytes all body files of a run may keep; 0 or less: no limit
    std::string fileStorageURL{};          // absolute URL text of the body-file directory, checked on decoding

    void encode(foundation::KeyedEncoder& e) const;
    // Throws foundation::DecodingError naming the failing key.
    static ProxyOptions decode(const foundation::KeyedDecoder& d);

    // The dictionary form the host exchanges (a JSON-shaped value tree), and its JSON text.
    static ProxyOptions fromDictionary(const foundation::Value& dictionary);
    foundation::Value dictionary() const;
    static ProxyOptions fromJSON(std::string_view json);
    std::string json() const;

    // The local directory that fileStorageURL names: a "file" URL with an empty or "localhost" host, its path
    // percent-decoded. Nothing for any other URL, or a path holding a zero byte.
    std::optional<std::filesystem::path> fileStorageDirectory() const;
};

// Whether the text parses as a URL reference (RFC 3986): no spaces or other characters outside the URL
// alphabet, "%" only before two hexadecimal digits, a scheme (when one is given) of letters, digits, "+",
// "-" and ".", beginning with a letter. The empty text is no URL.
bool isValidURLText(std::string_view text);

}  // namespace wirepath
