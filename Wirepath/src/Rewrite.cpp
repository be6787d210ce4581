#include "wirepath/Rewrite.h"

#include "wirepath/TextMatching.h"

namespace wirepath {

using foundation::Data;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

namespace {

bool isRegexReplace(std::string_view match) {
    return match.size() >= 2 && match.front() == '/' && match.back() == '/';
}

std::string replacingLiteral(std::string text, std::string_view match, std::string_view value) {
    if (match.empty()) return text;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t at = text.find(match); at != std::string::npos; at = text.find(match, from)) {
        out.append(text, from, at - from);
        out += value;
        from = at + match.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace

std::string_view methodName(Rewrite::Method method) {
    switch (method) {
        case Rewrite::Method::any: return {};
        case Rewrite::Method::get: return "GET";
        case Rewrite::Method::post: return "POST";
        case Rewrite::Method::put: return "PUT";
        case Rewrite::Method::patch: return "PATCH";
        case Rewrite::Method::options: return "OPTIONS";
        case Rewrite::Method::delete_: return "DELETE";
    }
    return {};
}

bool Rewrite::Match::matches(bool isSSL, const RequestHeadRecord& head) const {
    switch (scheme) {
        case Scheme::any: break;
        case Scheme::http:
            if (isSSL) return false;
            break;
        case Scheme::https:
            if (!isSSL) return false;
            break;
    }
    if (method != Method::any && head.method != methodName(method)) return false;
    const Header* hostHeader = firstHeader(head.headers, "host");
    if (!hostHeader || !matchesWildcard(hostHeader->value, host)) return false;
    return !uri || head.uri.starts_with(*uri);
}

const Rewrite* firstMatchingRewrite(std::span<const Rewrite> rewrites, bool isSSL, const RequestHeadRecord& head) {
    for (const Rewrite& rewrite : rewrites)
        if (rewrite.isEnabled && rewrite.match.matches(isSSL, head)) return &rewrite;
    return nullptr;
}

std::string applyingReplaces(std::string text, std::span<const Rewrite::Replace> replaces) {
    for (const Rewrite::Replace& r : replaces) {
        if (isRegexReplace(r.match)) {
            const std::string_view pattern = std::string_view(r.match).substr(1, r.match.size() - 2);
            if (auto replaced = replacingRegexMatches(text, pattern, r.value)) text = std::move(*replaced);
        } else {
            text = replacingLiteral(std::move(text), r.match, r.value);
        }
    }
    return text;
}

void Rewrite::Replace::encode(KeyedEncoder& e) const {
    e.encode("match", match);
    e.encode("value", value);
}

Rewrite::Replace Rewrite::Replace::decode(const KeyedDecoder& d) {
    return {.match = d.decode<std::string>("match"), .value = d.decode<std::string>("value")};
}

void Rewrite::Match::encode(KeyedEncoder& e) const {
    e.encode("scheme", scheme);
    e.encode("host", host);
    e.encodeIfPresent("uri", uri);
    e.encode("method", method);
}

Rewrite::Match Rewrite::Match::decode(const KeyedDecoder& d) {
    return {.scheme = d.decode<Scheme>("scheme"),
            .host = d.decode<std::string>("host"),
            .uri = d.decodeIfPresent<std::string>("uri"),
            .method = d.decode<Method>("method")};
}

void Rewrite::Request::Edit::encode(KeyedEncoder& e) const {
    e.encode("uriOption", uriOption);
    e.encode("uriReplaces", uriReplaces);
    e.encode("uri", uri);
    e.encode("headers", headers);
    e.encode("bodyOption", bodyOption);
    e.encode("bodyReplaces", bodyReplaces);
    e.encode("bodyData", bodyData);
}

Rewrite::Request::Edit Rewrite::Request::Edit::decode(const KeyedDecoder& d) {
    return {.uriOption = d.decode<URIOption>("uriOption"),
            .uriReplaces = d.decode<std::vector<Replace>>("uriReplaces"),
            .uri = d.decode<std::string>("uri"),
            .headers = d.decode<std::vector<Header>>("headers"),
            .bodyOption = d.decode<BodyOption>("bodyOption"),
            .bodyReplaces = d.decode<std::vector<Replace>>("bodyReplaces"),
            .bodyData = d.decode<Data>("bodyData")};
}

void Rewrite::Request::Response::encode(KeyedEncoder& e) const {
    e.encode("status", status);
    e.encode("headers", headers);
    e.encode("bodyData", bodyData);
}

Rewrite::Request::Response Rewrite::Request::Response::decode(const KeyedDecoder& d) {
    return {.status = d.decode<std::int64_t>("status"),
            .headers = d.decode<std::vector<Header>>("headers"),
            .bodyData = d.decode<Data>("bodyData")};
}

void Rewrite::Response::Edit::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("status", status);
    e.encode("headers", headers);
    e.encode("bodyOption", bodyOption);
    e.encode("bodyReplaces", bodyReplaces);
    e.encode("bodyData", bodyData);
}

Rewrite::Response::Edit Rewrite::Response::Edit::decode(const KeyedDecoder& d) {
    return {.status = d.decodeIfPresent<std::int64_t>("status"),
            .headers = d.decode<std::vector<Header>>("headers"),
            .bodyOption = d.decode<BodyOption>("bodyOption"),
            .bodyReplaces = d.decode<std::vector<Replace>>("bodyReplaces"),
            .bodyData = d.decode<Data>("bodyData")};
}

void Rewrite::encode(KeyedEncoder& e) const {
    e.encode("title", title);
    e.encode("isEnabled", isEnabled);
    e.encode("match", match);
    e.encode("requestAction", requestAction);
    e.encode("responseAction", responseAction);
    e.encode("requestEdit", requestEdit);
    e.encode("requestResponse", requestResponse);
    e.encode("responseEdit", responseEdit);
}

Rewrite Rewrite::decode(const KeyedDecoder& d) {
    return {.title = d.decode<std::string>("title"),
            .isEnabled = d.decode<bool>("isEnabled"),
            .match = d.decode<Match>("match"),
            .requestAction = d.decode<Request::Action>("requestAction"),
            .responseAction = d.decode<Response::Action>("responseAction"),
            .requestEdit = d.decode<Request::Edit>("requestEdit"),
            .requestResponse = d.decode<Request::Response>("requestResponse"),
            .responseEdit = d.decode<Response::Edit>("responseEdit")};
}

}  // namespace wirepath
