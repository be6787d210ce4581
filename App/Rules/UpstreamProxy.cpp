#include "App/Rules/UpstreamProxy.h"

namespace tarn {

void HTTPProxyOptions::encode(foundation::KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encodeIfPresent("username", username);
    e.encodeIfPresent("password", password);
    e.encode("isAuthenticationEnabled", isAuthenticationEnabled);
    e.encode("isEnabled", isEnabled);
}

HTTPProxyOptions HTTPProxyOptions::decode(const foundation::KeyedDecoder& d) {
    HTTPProxyOptions options;
    options.host = d.decode<std::string>("host");
    options.port = d.decode<std::int64_t>("port");
    options.username = d.decodeIfPresent<std::string>("username");
    options.password = d.decodeIfPresent<std::string>("password");
    options.isAuthenticationEnabled = d.decode<bool>("isAuthenticationEnabled");
    options.isEnabled = d.decode<bool>("isEnabled");
    return options;
}

void SOCKSProxyOptions::encode(foundation::KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encode("isEnabled", isEnabled);
}

SOCKSProxyOptions SOCKSProxyOptions::decode(const foundation::KeyedDecoder& d) {
    return {d.decode<std::string>("host"), d.decode<std::int64_t>("port"), d.decode<bool>("isEnabled")};
}

}  // namespace tarn
