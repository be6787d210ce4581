#include "App/Rules/Rewrite.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "App/Rules/PropertyListItems.h"
#include "Platform/Foundation/TextMatching.h"

namespace tarn {

using foundation::DecodingError;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

namespace {

// A lenient key: missing, null or unreadable gives the fallback.
template <class T> T decodeOr(const KeyedDecoder& d, std::string_view key, T fallback) {
    if (!d.hasValue(key)) return fallback;
    try {
        return d.decode<T>(key);
    } catch (const DecodingError&) {
        return fallback;
    }
}

template <class E, std::size_t N> std::array<E, N> casesOf() {
    std::array<E, N> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = foundation::EnumCases<E>::cases[i].first;
    return all;
}

}  // namespace

const std::array<Rewrite::Scheme, 3> Rewrite::allSchemes = casesOf<Scheme, 3>();
const std::array<Rewrite::Method, 7> Rewrite::allMethods = casesOf<Method, 7>();
const std::array<Rewrite::URIOption, 3> Rewrite::allURIOptions = casesOf<URIOption, 3>();
const std::array<Rewrite::BodyOption, 3> Rewrite::allBodyOptions = casesOf<BodyOption, 3>();
const std::array<Rewrite::Request::Action, 4> Rewrite::Request::allActions = casesOf<Action, 4>();
const std::array<Rewrite::Response::Action, 3> Rewrite::Response::allActions = casesOf<Action, 3>();

void Rewrite::Replace::encode(KeyedEncoder& e) const {
    e.encode("match", match);
    e.encode("value", value);
}

Rewrite::Replace Rewrite::Replace::decode(const KeyedDecoder& d) {
    return {d.decode<std::string>("match"), d.decode<std::string>("value")};
}

void Rewrite::Match::encode(KeyedEncoder& e) const {
    e.encode("scheme", scheme);
    e.encode("host", host);
    e.encodeIfPresent("uri", uri);
    e.encode("method", method);
}

Rewrite::Match Rewrite::Match::decode(const KeyedDecoder& d) {
    Match match;
    match.scheme = d.decode<Scheme>("scheme");
    match.host = d.decode<std::string>("host");
    match.uri = d.decodeIfPresent<std::string>("uri");
    match.method = d.decode<Method>("method");
    return match;
}

const Rewrite::Request::Edit& Rewrite::Request::Edit::defaultValue() {
    static const Edit edit;
    return edit;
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
    Edit edit;
    edit.uriOption = decodeOr(d, "uriOption", URIOption::original);
    edit.uriReplaces = decodeOr(d, "uriReplaces", std::vector<Replace>{});
    edit.uri = decodeOr(d, "uri", std::string());
    edit.headers = decodeOr(d, "headers", HeaderList{});
    edit.bodyOption = decodeOr(d, "bodyOption", BodyOption::original);
    edit.bodyReplaces = decodeOr(d, "bodyReplaces", std::vector<Replace>{});
    edit.bodyData = decodeOr(d, "bodyData", foundation::Data{});
    return edit;
}

const Rewrite::Request::Response& Rewrite::Request::Response::defaultValue() {
    static const Response response;
    return response;
}

void Rewrite::Request::Response::encode(KeyedEncoder& e) const {
    e.encode("status", status);
    e.encode("headers", headers);
    e.encode("bodyData", bodyData);
}

Rewrite::Request::Response Rewrite::Request::Response::decode(const KeyedDecoder& d) {
    return {d.decode<std::int64_t>("status"), d.decode<HeaderList>("headers"), d.decode<foundation::Data>("bodyData")};
}

const Rewrite::Response::Edit& Rewrite::Response::Edit::defaultValue() {
    static const Edit edit;
    return edit;
}

void Rewrite::Response::Edit::encode(KeyedEncoder& e) const {
    e.encodeIfPresent("status", status);
    e.encode("headers", headers);
    e.encode("bodyOption", bodyOption);
    e.encode("bodyReplaces", bodyReplaces);
    e.encode("bodyData", bodyData);
}

Rewrite::Response::Edit Rewrite::Response::Edit::decode(const KeyedDecoder& d) {
    Edit edit;
    try {
        edit.status = d.decodeIfPresent<std::int64_t>("status");
    } catch (const DecodingError&) {
        edit.status = std::nullopt;
    }
    edit.headers = decodeOr(d, "headers", HeaderList{});
    edit.bodyOption = decodeOr(d, "bodyOption", BodyOption::original);
    edit.bodyReplaces = decodeOr(d, "bodyReplaces", std::vector<Replace>{});
    edit.bodyData = decodeOr(d, "bodyData", foundation::Data{});
    return edit;
}

Rewrite Rewrite::newRule(std::string title) {
    Rewrite rule;
    rule.title = std::move(title);
    return rule;
}

Rewrite Rewrite::matching(std::string_view targetHost, bool isTLS, std::string uri, std::string_view method,
                          const HeaderList& headers) {
    Rewrite rule;
    rule.title = std::string(targetHost);
    const auto hostIndex = firstIndex(headers, "host");
    std::string host = hostIndex ? headers[*hostIndex].value.str() : std::string(targetHost);
    rule.match = {isTLS ? Scheme::https : Scheme::http, std::move(host), std::move(uri), rewriteMethod(method)};
    return rule;
}

void Rewrite::encode(KeyedEncoder& e) const {
    e.encode("title", title);
    e.encode("isEnabled", isEnabled);
    e.encode("match", match);
    if (flag) e.encode("flag", std::string(rawValue(*flag)));
    e.encode("requestAction", requestAction);
    e.encode("responseAction", responseAction);
    e.encode("requestEdit", requestEdit);
    e.encode("requestResponse", requestResponse);
    e.encode("responseEdit", responseEdit);
}

Rewrite Rewrite::decode(const KeyedDecoder& d) {
    Rewrite rule;
    rule.title = d.decode<std::string>("title");
    rule.isEnabled = d.decode<bool>("isEnabled");
    rule.match = d.decode<Match>("match");
    // Strict, unlike a flag on a recorded entry: an unknown name fails the rule.
    if (d.hasValue("flag")) {
        const auto decoder = d.at("flag");
        rule.flag = flagFromRawValue(decoder.decode<std::string>());
        if (!rule.flag) decoder.dataCorrupted("Cannot initialize Flag from invalid String value");
    }
    rule.requestAction = d.decode<Request::Action>("requestAction");
    rule.responseAction = d.decode<Response::Action>("responseAction");
    rule.requestEdit = d.decode<Request::Edit>("requestEdit");
    rule.requestResponse = d.decode<Request::Response>("requestResponse");
    rule.responseEdit = d.decode<Response::Edit>("responseEdit");
    return rule;
}

foundation::Array Rewrite::encodeAll(const std::vector<Rewrite>& rewrites) { return plist::encodeEach(rewrites); }

std::vector<Rewrite> Rewrite::decodeAll(const foundation::Array& items) { return plist::decodeEach<Rewrite>(items); }

Rewrite::Method rewriteMethod(std::string_view requestMethod) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(requestMethod.data(), static_cast<std::int32_t>(requestMethod.size())));
    text.toUpper(icu::Locale::getRoot());
    std::string upper;
    text.toUTF8String(upper);
    using M = Rewrite::Method;
    for (M method : {M::get, M::post, M::put, M::patch, M::options, M::delete_})
        if (upper == title(method)) return method;
    return M::any;
}

std::string_view title(Rewrite::Request::Action action) {
    using A = Rewrite::Request::Action;
    switch (action) {
        case A::forward: return "Forward";
        case A::edit: return "Edit";
        case A::respond: return "Respond";
        case A::drop: return "Drop";
    }
    return "";
}

std::string_view subtitle(Rewrite::Request::Action action) {
    using A = Rewrite::Request::Action;
    switch (action) {
        case A::forward: return "Send request to server";
        case A::edit: return "Edit request before sending";
        case A::respond: return "Return response without forwarding";
        case A::drop: return "Drop request without forwarding";
    }
    return "";
}

std::string_view title(Rewrite::Response::Action action) {
    using A = Rewrite::Response::Action;
    switch (action) {
        case A::forward: return "Forward";
        case A::edit: return "Edit";
        case A::drop: return "Drop";
    }
    return "";
}

std::string_view subtitle(Rewrite::Response::Action action) {
    using A = Rewrite::Response::Action;
    switch (action) {
        case A::forward: return "Receive response from server";
        case A::edit: return "Edit response before receiving";
        case A::drop: return "Drop response without forwarding";
    }
    return "";
}

std::string_view title(Rewrite::URIOption option) {
    using O = Rewrite::URIOption;
    switch (option) {
        case O::original: return "Original";
        case O::custom: return "Custom";
        case O::replace: return "Match and Replace";
    }
    return "";
}

std::string_view title(Rewrite::BodyOption option) {
    return title(static_cast<Rewrite::URIOption>(static_cast<int>(option)));
}

std::string_view title(Rewrite::Scheme scheme) {
    using S = Rewrite::Scheme;
    switch (scheme) {
        case S::any: return "Any";
        case S::http: return "HTTP";
        case S::https: return "HTTPS";
    }
    return "";
}

bool Rewrite::Match::matches(bool isTLS, std::string_view requestMethod, std::string_view requestURI,
                             const HeaderList& headers) const {
    if ((scheme == Scheme::http && isTLS) || (scheme == Scheme::https && !isTLS)) return false;
    if (method != Method::any && requestMethod != tarn::title(method)) return false;
    const auto hostIndex = firstIndex(headers, "host");
    if (!hostIndex || !foundation::matchesWildcard(headers[*hostIndex].value, host)) return false;
    return !uri || requestURI.starts_with(*uri);
}

std::string_view title(Rewrite::Method method) {
    using M = Rewrite::Method;
    switch (method) {
        case M::any: return "Any";
        case M::get: return "GET";
        case M::post: return "POST";
        case M::put: return "PUT";
        case M::patch: return "PATCH";
        case M::options: return "OPTIONS";
        case M::delete_: return "DELETE";
    }
    return "";
}

std::string displayURL(const Rewrite::Match& match) {
    std::string url;
    switch (match.scheme) {
        case Rewrite::Scheme::any: url = "http(s)://"; break;
        case Rewrite::Scheme::http: url = "http://"; break;
        case Rewrite::Scheme::https: url = "https://"; break;
    }
    url += match.host;
    if (match.uri) url += *match.uri;
    return url;
}

}  // namespace tarn
