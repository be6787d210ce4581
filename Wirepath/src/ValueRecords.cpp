#include "wirepath/ValueRecords.h"

namespace wirepath {

using foundation::Date;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

void Target::encode(KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encode("isSSL", isSSL);
}

Target Target::decode(const KeyedDecoder& d) {
    return {.host = d.decode<std::string>("host"),
            .port = d.decode<std::int64_t>("port"),
            .isSSL = d.decode<bool>("isSSL")};
}

void Header::encode(KeyedEncoder& e) const {
    e.encode("name", name);
    e.encode("value", value);
}

Header Header::decode(const KeyedDecoder& d) {
    return {.name = d.decode<std::string>("name"), .value = d.decode<std::string>("value")};
}

void KeyValuePair::encode(KeyedEncoder& e) const {
    e.encode("name", name);
    e.encode("value", value);
}

KeyValuePair KeyValuePair::decode(const KeyedDecoder& d) {
    return {.name = d.decode<std::string>("name"), .value = d.decode<std::string>("value")};
}

void EnabledItem::encode(KeyedEncoder& e) const {
    e.encode("name", name);
    e.encode("isEnabled", isEnabled);
}

EnabledItem EnabledItem::decode(const KeyedDecoder& d) {
    return {.name = d.decode<std::string>("name"), .isEnabled = d.decode<bool>("isEnabled")};
}

void HostResolution::encode(KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("resolution", resolution);
    e.encode("isEnabled", isEnabled);
}

HostResolution HostResolution::decode(const KeyedDecoder& d) {
    return {.host = d.decode<std::string>("host"),
            .resolution = d.decode<std::string>("resolution"),
            .isEnabled = d.decode<bool>("isEnabled")};
}

void HTTPProxyConfiguration::encode(KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encodeIfPresent("username", username);
    e.encodeIfPresent("password", password);
    e.encode("isAuthenticationEnabled", isAuthenticationEnabled);
    e.encode("isEnabled", isEnabled);
}

HTTPProxyConfiguration HTTPProxyConfiguration::decode(const KeyedDecoder& d) {
    return {.host = d.decode<std::string>("host"),
            .port = d.decode<std::int64_t>("port"),
            .username = d.decodeIfPresent<std::string>("username"),
            .password = d.decodeIfPresent<std::string>("password"),
            .isAuthenticationEnabled = d.decode<bool>("isAuthenticationEnabled"),
            .isEnabled = d.decode<bool>("isEnabled")};
}

void SOCKSProxyConfiguration::encode(KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encode("isEnabled", isEnabled);
}

SOCKSProxyConfiguration SOCKSProxyConfiguration::decode(const KeyedDecoder& d) {
    return {.host = d.decode<std::string>("host"),
            .port = d.decode<std::int64_t>("port"),
            .isEnabled = d.decode<bool>("isEnabled")};
}

void WebSocket::Metrics::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("localAddress", localAddress);
    e.encodeIfPresent("localPort", localPort);
    e.encodeIfPresent("remoteAddress", remoteAddress);
    e.encodeIfPresent("remotePort", remotePort);
    e.encode("openDate", openDate);
    e.encodeIfPresent("closeDate", closeDate);
}

WebSocket::Metrics WebSocket::Metrics::decode(const KeyedDecoder& d) {
    return {.localAddress = d.decodeIfPresent<std::string>("localAddress"),
            .localPort = d.decodeIfPresent<std::int64_t>("localPort"),
            .remoteAddress = d.decodeIfPresent<std::string>("remoteAddress"),
            .remotePort = d.decodeIfPresent<std::int64_t>("remotePort"),
            .openDate = d.decode<Date>("openDate"),
            .closeDate = d.decodeIfPresent<Date>("closeDate")};
}

}  // namespace wirepath

std::size_t std::hash<wirepath::EnabledItem>::operator()(const wirepath::EnabledItem& item) const noexcept {
    std::size_t seed = std::hash<std::string>{}(item.name);
    seed ^= std::hash<bool>{}(item.isEnabled) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    return seed;
}
