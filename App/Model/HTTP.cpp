#include "App/Model/HTTP.h"

#include <array>

namespace tarn::HTTP {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

std::string_view rawValue(Version version) { return foundation::caseName(version); }
std::optional<Version> versionFromRawValue(std::string_view raw) { return foundation::caseNamed<Version>(raw); }

std::string_view versionText(Version version) {
    switch (version) {
        case Version::http10: return "HTTP/1.0";
        case Version::http11: return "HTTP/1.1";
        case Version::http20: return "HTTP/2";
        case Version::http30: return "HTTP/3";
    }
    return {};
}

std::optional<Family> Body::family() const {
    if (const auto* b = inlineBody()) return b->family;
    if (const auto* f = fileBody()) return f->family;
    return std::nullopt;
}

std::optional<std::int64_t> Body::size() const {
    if (const auto* b = inlineBody()) return b->size;
    if (const auto* f = fileBody()) return f->size;
    return std::nullopt;
}

void Target::encode(KeyedEncoder& e) const {
    e.encode("host", host);
    e.encode("port", port);
    e.encode("isSSL", isSSL);
}

Target Target::decode(const KeyedDecoder& d) {
    return {d.decode<std::string>("host"), d.decode<std::int64_t>("port"), d.decode<bool>("isSSL")};
}

void Metrics::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("requestStartDate", requestStartDate);
    e.encodeIfPresent("requestEndDate", requestEndDate);
    e.encodeIfPresent("responseStartDate", responseStartDate);
    e.encodeIfPresent("responseEndDate", responseEndDate);
    e.encode("countOfRequestBodyBytesSent", countOfRequestBodyBytesSent);
    e.encode("countOfResponseBodyBytesReceived", countOfResponseBodyBytesReceived);
    e.encodeIfPresent("localAddress", localAddress);
    e.encodeIfPresent("localPort", localPort);
    e.encodeIfPresent("remoteAddress", remoteAddress);
    e.encodeIfPresent("remotePort", remotePort);
    e.encodeIfPresent("networkProtocolName", networkProtocolName);
    e.encodeIfPresent("responseInterval", responseInterval);
}

Metrics Metrics::decode(const KeyedDecoder& d) {
    Metrics m;
    m.requestStartDate = d.decodeIfPresent<foundation::Date>("requestStartDate");
    m.requestEndDate = d.decodeIfPresent<foundation::Date>("requestEndDate");
    m.responseStartDate = d.decodeIfPresent<foundation::Date>("responseStartDate");
    m.responseEndDate = d.decodeIfPresent<foundation::Date>("responseEndDate");
    m.countOfRequestBodyBytesSent = d.decode<std::int64_t>("countOfRequestBodyBytesSent");
    m.countOfResponseBodyBytesReceived = d.decode<std::int64_t>("countOfResponseBodyBytesReceived");
    m.localAddress = d.decodeIfPresent<std::string>("localAddress");
    m.localPort = d.decodeIfPresent<std::int64_t>("localPort");
    m.remoteAddress = d.decodeIfPresent<std::string>("remoteAddress");
    m.remotePort = d.decodeIfPresent<std::int64_t>("remotePort");
    m.networkProtocolName = d.decodeIfPresent<std::string>("networkProtocolName");
    m.responseInterval = d.decodeIfPresent<double>("responseInterval");
    return m;
}

void Request::encode(KeyedEncoder& e) const {
    e.encode("uri", uri);
    e.encode("method", method);
    e.encode("version", version);
    e.encode("headers", headers);
    e.encode("body", body);
    e.encodeOrNull("family", family);
}

Request Request::decode(const KeyedDecoder& d) {
    Request r;
    r.uri = d.decode<std::string>("uri");
    r.method = d.decode<std::string>("method");
    r.version = d.decode<Version>("version");
    r.headers = d.decode<HeaderList>("headers");
    r.body = d.decode<Body>("body");
    r.family = d.decodeIfPresent<Family>("family");
    return r;
}

void Response::encode(KeyedEncoder& e) const {
    e.encode("status", status);
    e.encode("version", version);
    e.encode("headers", headers);
    e.encode("body", body);
    e.encodeIfPresent("family", family);
}

Response Response::decode(const KeyedDecoder& d) {
    Response r;
    r.status = d.decode<std::int64_t>("status");
    r.version = d.decode<Version>("version");
    r.headers = d.decode<HeaderList>("headers");
    r.body = d.decode<Body>("body");
    r.family = d.decodeIfPresent<Family>("family");
    return r;
}

void Transaction::encode(KeyedEncoder& e) const {
    e.encode("request", request);
    e.encodeOrNull("response", response);
    e.encode("target", target);
    e.encode("metrics", metrics);
}

Transaction Transaction::decode(const KeyedDecoder& d) {
    const KeyedDecoder requestContainer = d.nested("request");
    Transaction t;
    t.request = Request::decode(requestContainer);
    t.response = d.decodeIfPresent<Response>("response");
    t.target = d.hasValue("target") ? d.decode<Target>("target") : requestContainer.decode<Target>("target");
    t.metrics = d.decode<Metrics>("metrics");
    return t;
}

}  // namespace tarn::HTTP

namespace foundation {

namespace {
constexpr std::array<std::string_view, 3> kBodyCases{"none", "data", "file"};
}

Value Coding<tarn::HTTP::Body>::encode(const tarn::HTTP::Body& body) {
    using tarn::HTTP::Body;
    if (const auto* b = body.inlineBody())
        return encodeCase("data", {b->bytes.vector(), std::string(tarn::rawValue(b->family)), b->size});
    if (const auto* f = body.fileBody())
        return encodeCase("file", {f->uuid.uuidString(), std::string(tarn::rawValue(f->family)), f->size});
    return encodeCase("none");
}

tarn::HTTP::Body Coding<tarn::HTTP::Body>::decode(const Decoder& d) {
    using tarn::HTTP::Body;
    const CaseDecoder c = decodeCase(d, kBodyCases);
    if (c.name == "data")
        return Body::inlineData(c.item<Data>(0), c.item<tarn::Family>(1), c.item<std::int64_t>(2));
    if (c.name == "file") return Body::file(c.item<UUID>(0), c.item<tarn::Family>(1), c.item<std::int64_t>(2));
    return Body::none();
}

}  // namespace foundation

std::size_t std::hash<tarn::HTTP::Target>::operator()(const tarn::HTTP::Target& target) const noexcept {
    std::size_t seed = std::hash<std::string>{}(target.host);
    const auto combine = [&seed](std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    combine(std::hash<std::int64_t>{}(target.port));
    combine(std::hash<bool>{}(target.isSSL));
    return seed;
}
