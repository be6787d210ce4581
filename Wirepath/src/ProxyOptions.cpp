#include "wirepath/ProxyOptions.h"

#include "Platform/Foundation/JSON.h"
#include "wirepath/ProxyOptionsCoding.h"

namespace wirepath {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// unreserved, gen-delims and sub-delims of RFC 3986
bool isURLCharacter(char c) {
    if (isAlpha(c) || isDigit(c)) return true;
    constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    return allowed.find(c) != std::string_view::npos;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

std::string decodedURL(const KeyedDecoder& d, std::string_view key) {
    std::string text = d.decode<std::string>(key);
    if (!isValidURLText(text)) d.at(key).dataCorrupted("Invalid URL string.");
    return text;
}

}  // namespace

bool isValidURLText(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size()) return false;
            if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])) return false;
            i += 2;
        } else if (!isURLCharacter(text[i])) {
            return false;
        }
    }
    // A colon before any "/", "?" or "#" ends a scheme, which must be well formed.
    const std::size_t colon = text.find(':');
    const std::size_t delimiter = text.find_first_of("/?#");
    if (colon != std::string_view::npos && (delimiter == std::string_view::npos || colon < delimiter)) {
        const std::string_view scheme = text.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme.front())) return false;
        for (char c : scheme)
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::optional<std::filesystem::path> ProxyOptions::fileStorageDirectory() const {
    std::string_view rest = fileStorageURL;
    constexpr std::string_view scheme = "file://";
    if (rest.size() < scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if ((rest[i] | (isAlpha(rest[i]) ? 0x20 : 0)) != scheme[i]) return std::nullopt;
    rest.remove_prefix(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") return std::nullopt;
    rest.remove_prefix(slash);
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && isHexDigit(rest[i + 1]) && isHexDigit(rest[i + 2])) {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return std::filesystem::path(path);
}

void ProxyOptions::encode(KeyedEncoder& e) const { encodeProxyOptions(e, *this); }

ProxyOptions ProxyOptions::decode(const KeyedDecoder& d) {
    using std::int64_t;
    using std::string;
    using std::vector;
    return {
        .listenerAddress = d.decode<string>("listenerAddress"),
        .listenerPort = d.decode<int64_t>("listenerPort"),
        .redirectHost = d.decodeIfPresent<string>("redirectHost"),
        .redirectPort = d.decodeIfPresent<int64_t>("redirectPort"),
        .forceTLS = d.decode<bool>("forceTLS"),
        .httpProxy = d.decode<HTTPProxyConfiguration>("httpProxy"),
        .httpsProxy = d.decode<HTTPProxyConfiguration>("httpsProxy"),
        .socksProxy = d.decode<SOCKSProxyConfiguration>("socksProxy"),
        .hostResolutions = d.decode<vector<HostResolution>>("hostResolutions"),
        .connectionTimeoutEnabled = d.decode<bool>("connectionTimeoutEnabled"),
        .connectionTimeout = d.decode<int64_t>("connectionTimeout"),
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
        .fileStorageURL = decodedURL(d, "fileStorageURL"),
    };
}

ProxyOptions ProxyOptions::fromDictionary(const foundation::Value& dictionary) {
    return foundation::decode<ProxyOptions>(dictionary);
}

foundation::Value ProxyOptions::dictionary() const { return foundation::encode(*this); }

ProxyOptions ProxyOptions::fromJSON(std::string_view json) { return fromDictionary(foundation::parseJSON(json)); }

std::string ProxyOptions::json() const { return foundation::toJSON(dictionary()); }

}  // namespace wirepath
