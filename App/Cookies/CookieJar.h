#pragma once
// The cookies that servers set, one jar per open document, in memory only. Filled from captured responses
// and from the request editor's responses; merged into the requests the request editor sends.
//
// Parsing, storage and selection follow RFC 6265 (sections 5.1 to 5.4): domains match on label boundaries and
// never across IP addresses, paths match by segments, Max-Age wins over Expires, an expired cookie deletes
// the stored one, Secure cookies go only over TLS. Hosts are compared lower-cased and without their port.
// There is no public-suffix list: a Domain attribute without a dot is accepted only when it names the host.
// A name or value holding control characters is refused (as RFC 6265bis does): merged into a request it
// could break the request's head.
//
// Safe to use from several threads; each operation runs alone.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "App/Model/HTTP.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/UUID.h"

namespace tarn {

struct Cookie {
    foundation::UUID uuid;
    std::string name;
    std::string value;
    std::string domain;  // host-only: the request's host; otherwise the Domain attribute without its leading dot
    std::string path;
    foundation::Date createdAt;
    foundation::Date expiresAt;  // distantFuture when the response gave neither Max-Age nor Expires
    bool hostOnly = true;
    bool secure = false;

    // 4001-01-01T00:00:00Z.
    static constexpr foundation::Date distantFuture{63113904000.0};

    friend bool operator==(const Cookie& a, const Cookie& b) { return a.uuid == b.uuid; }
};

class CookieJar {
public:
    struct Key {
        std::string name;
        std::string path;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    std::size_t count() const;
    // Domains with host-only cookies plus domains with domain cookies.
    std::size_t domainCount() const;
    // Host-only cookies, then domain cookies.
    std::vector<Cookie> allCookies() const;
    void remove(const foundation::UUID& uuid);
    void removeAll();

    // The cookies that the response's Set-Cookie headers define for the request, in header order; empty when
    // the request has no Host header. A cookie that expires at once (Max-Age 0, Expires in the past) is in the
    // list: storing it deletes the stored cookie it names.
    static std::vector<Cookie> cookies(const HTTP::Request& request, const HTTP::Response& response,
                                       foundation::Date now = foundation::Date::now());
    // The request with the jar's cookies for its host and path merged into its Cookie header: a jar cookie
    // replaces the value of the first item of its name that the header already holds, or is appended; every
    // other item stays as written. Unchanged when the request has no Host header or no cookie applies.
    HTTP::Request apply(const HTTP::Request& request, bool isSecure,
                        foundation::Date now = foundation::Date::now()) const;
    // Inserts each cookie, replacing one with the same domain, name and path (the stored creation time is
    // kept); an expired cookie removes that one instead.
    void store(const std::vector<Cookie>& cookies, foundation::Date now = foundation::Date::now());
    // One Set-Cookie header value from the request's Host header value and its default path; nothing when the
    // value is rejected.
    static std::optional<Cookie> parse(std::string_view setCookie, std::string_view host,
                                       std::string_view defaultPath, foundation::Date now = foundation::Date::now());
    // The cookies to send to a host for a request path: longer paths first, then older cookies first.
    std::vector<Cookie> cookies(std::string_view host, std::string_view path, bool isSecure,
                                foundation::Date now = foundation::Date::now()) const;
    // The directory of the request's path: "/x/y" gives "/x"; "/x", "/" and paths not starting with "/"
    // give "/".
    static std::string defaultPath(const HTTP::Request& request);

private:
    struct Entry {
        Cookie cookie;
        std::uint64_t sequence = 0;  // storing order: the tie-break between cookies created at one moment
    };
    using DomainCookies = std::unordered_map<Key, Entry, KeyHash>;

    std::map<std::string, DomainCookies> hostOnlyCookies_;
    std::map<std::string, DomainCookies> subdomainCookies_;
    std::uint64_t nextSequence_ = 0;
    mutable std::mutex mutex_;
};

// A Host header value as cookies compare it: lower-cased, without a port and without IPv6 brackets.
std::string canonicalCookieHost(std::string_view host);
// RFC 6265 5.1.3: equal, or a host name (never an IP address) ending in "." followed by the domain.
bool cookieDomainMatches(std::string_view host, std::string_view domain);
// RFC 6265 5.1.4: equal, or the cookie path is a prefix of the request path ending at a "/".
bool cookiePathMatches(std::string_view requestPath, std::string_view cookiePath);
// RFC 6265 5.1.1: the lenient cookie date ("Wed, 09 Jun 2021 10:18:14 GMT" and its variants); nothing when
// the text holds no valid date.
std::optional<foundation::Date> parseCookieDate(std::string_view text);

}  // namespace tarn

template <> struct std::hash<tarn::Cookie> {
    std::size_t operator()(const tarn::Cookie& c) const noexcept { return std::hash<foundation::UUID>{}(c.uuid); }
};
