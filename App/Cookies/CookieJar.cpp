#include "App/Cookies/CookieJar.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>

#include "App/Model/KeyValuePair.h"

namespace tarn {

namespace {

using foundation::Date;

bool isWhiteSpace(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isWhiteSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isWhiteSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) { return asciiLowercased(a) == asciiLowercased(b); }

bool isIPAddress(std::string_view host) {
    const std::string text(host);
    unsigned char buffer[16];
    return inet_pton(AF_INET, text.c_str(), buffer) == 1 || inet_pton(AF_INET6, text.c_str(), buffer) == 1;
}

std::optional<std::string> hostOf(const HTTP::Request& request) {
    const auto index = firstIndex(request.headers, "host");
    if (!index) return std::nullopt;
    return request.headers[*index].value;
}

// The path of a request target: origin form up to "?" or "#"; for an absolute form, the part after the authority.
std::string_view requestPath(std::string_view uri) {
    if (const auto scheme = uri.find("://"); scheme != std::string_view::npos && uri.front() != '/') {
        const auto slash = uri.find('/', scheme + 3);
        uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
    }
    return uri.substr(0, uri.find_first_of("?#"));
}

std::string defaultPathOf(std::string_view path) {
    if (path.empty() || path.front() != '/') return "/";
    const auto last = path.rfind('/');
    if (last == 0) return "/";
    return std::string(path.substr(0, last));
}

// RFC 6265 5.2.2: an optional "-" and digits only; anything else ignores the attribute.
std::optional<double> parseMaxAge(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Very long runs of digits saturate: they all mean "for ever" or "already expired".
    double seconds = 0;
    for (char c : digits) seconds = std::min(seconds * 10 + (c - '0'), 1e15);
    return negative ? -seconds : seconds;
}

struct Attributes {
    std::optional<Date> expires;
    std::optional<double> maxAge;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    bool secure = false;
};

Attributes parseAttributes(std::string_view text) {
    Attributes attributes;
    while (!text.empty()) {
        text.remove_prefix(1);  // the ";" that starts this attribute
        const auto end = text.find(';');
        const std::string_view av = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
        const auto equals = av.find('=');
        const std::string name = asciiLowercased(trimmed(av.substr(0, equals)));
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : trimmed(av.substr(equals + 1));
        if (name == "expires") {
            if (auto date = parseCookieDate(value)) attributes.expires = date;
        } else if (name == "max-age") {
            if (auto seconds = parseMaxAge(value)) attributes.maxAge = seconds;
        } else if (name == "domain") {
            if (value.empty()) continue;
            std::string_view domain = value;
            if (domain.front() == '.') domain.remove_prefix(1);
            attributes.domain = asciiLowercased(domain);
        } else if (name == "path") {
            attributes.path = value.empty() || value.front() != '/' ? std::nullopt : std::optional(std::string(value));
        } else if (name == "secure") {
            attributes.secure = true;
        }
    }
    return attributes;
}

// The items of a Cookie header as written, with the name each one carries (text before its first "=").
struct HeaderItem {
    std::string text;
    std::optional<std::string> name;
    bool takenByJar = false;
};

std::vector<HeaderItem> headerItems(std::string_view header) {
    std::vector<HeaderItem> items;
    while (true) {
        const auto end = header.find(';');
        const std::string_view item = trimmed(header.substr(0, end));
        if (!item.empty()) {
            const auto equals = item.find('=');
            items.push_back({std::string(item), equals == std::string_view::npos
                                                    ? std::nullopt
                                                    : std::optional(std::string(trimmed(item.substr(0, equals))))});
        }
        if (end == std::string_view::npos) break;
        header.remove_prefix(end + 1);
    }
    return items;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool isLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads 1 to `maxDigits` digits at the front of a token; the digits must be followed by a non-digit or the end.
std::optional<int> leadingNumber(std::string_view& token, std::size_t minDigits, std::size_t maxDigits) {
    std::size_t n = 0;
    while (n < token.size() && isDigit(token[n])) ++n;
    if (n < minDigits || n > maxDigits) return std::nullopt;
    int value = 0;
    std::from_chars(token.data(), token.data() + n, value);
    token.remove_prefix(n);
    return value;
}

struct Clock {
    int hour, minute, second;
};

std::optional<Clock> timeToken(std::string_view token) {
    const auto h = leadingNumber(token, 1, 2);
    if (!h || token.empty() || token.front() != ':') return std::nullopt;
    token.remove_prefix(1);
    const auto m = leadingNumber(token, 1, 2);
    if (!m || token.empty() || token.front() != ':') return std::nullopt;
    token.remove_prefix(1);
    const auto s = leadingNumber(token, 1, 2);
    if (!s) return std::nullopt;
    return Clock{*h, *m, *s};
}

}  // namespace

std::optional<foundation::Date> parseCookieDate(std::string_view text) {
    static constexpr std::array<std::string_view, 12> months{"jan", "feb", "mar", "apr", "may", "jun",
                                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    std::optional<Clock> clock;
    std::optional<int> day, month, year;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isDelimiter(static_cast<unsigned char>(text[i]))) ++i;
        const std::string_view token = text.substr(start, i - start);
        if (token.empty()) continue;
        if (!clock) {
            if ((clock = timeToken(token))) continue;
        }
        if (!day) {
            std::string_view rest = token;
            if ((day = leadingNumber(rest, 1, 2))) continue;
        }
        if (!month && token.size() >= 3) {
            const std::string prefix = asciiLowercased(token.substr(0, 3));
            if (const auto found = std::find(months.begin(), months.end(), prefix); found != months.end()) {
                month = static_cast<int>(found - months.begin()) + 1;
                continue;
            }
        }
        if (!year) {
            std::string_view rest = token;
            if ((year = leadingNumber(rest, 2, 4))) continue;
        }
    }
    if (!clock || !day || !month || !year) return std::nullopt;
    if (*year >= 70 && *year <= 99) *year += 1900;
    else if (*year >= 0 && *year <= 69) *year += 2000;
    static constexpr std::array<int, 12> monthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*day < 1 || *day > monthDays[static_cast<std::size_t>(*month - 1)] || *year < 1601 || clock->hour > 23 ||
        clock->minute > 59 || clock->second > 59)
        return std::nullopt;
    if (*month == 2 && *day == 29 && !isLeapYear(*year)) return std::nullopt;
    const std::int64_t days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    const double unix = static_cast<double>(days) * 86400 + clock->hour * 3600 + clock->minute * 60 + clock->second;
    return Date::fromUnix(unix);
}

std::string canonicalCookieHost(std::string_view host) {
    host = trimmed(host);
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return asciiLowercased(host.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    }
    // A single ":" separates a port; more than one means a bare IPv6 address.
    if (const auto colon = host.find(':'); colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos)
        host = host.substr(0, colon);
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    return asciiLowercased(host);
}

bool cookieDomainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    if (domain.empty() || host.size() <= domain.size() || !host.ends_with(domain)) return false;
    return host[host.size() - domain.size() - 1] == '.' && !isIPAddress(host) && !isIPAddress(domain);
}

bool cookiePathMatches(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath == cookiePath) return true;
    if (!requestPath.starts_with(cookiePath)) return false;
    return (!cookiePath.empty() && cookiePath.back() == '/') || requestPath[cookiePath.size()] == '/';
}

std::size_t CookieJar::KeyHash::operator()(const Key& key) const noexcept {
    return std::hash<std::string>{}(key.name) * 31 + std::hash<std::string>{}(key.path);
}

std::string CookieJar::defaultPath(const HTTP::Request& request) { return defaultPathOf(requestPath(request.uri)); }

std::optional<Cookie> CookieJar::parse(std::string_view setCookie, std::string_view host,
                                       std::string_view defaultPath, foundation::Date now) {
    const auto semicolon = setCookie.find(';');
    const std::string_view pair = setCookie.substr(0, semicolon);
    const auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    Cookie cookie;
    cookie.name = trimmed(pair.substr(0, equals));
    cookie.value = trimmed(pair.substr(equals + 1));
    if (cookie.name.empty()) return std::nullopt;
    // Control characters (tabs aside) would let a cookie write lines of its own into a request's head.
    const auto hasControl = [](std::string_view text) {
        return std::any_of(text.begin(), text.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return (byte < 0x20 && byte != '\t') || byte == 0x7F;
        });
    };
    if (hasControl(cookie.name) || hasControl(cookie.value)) return std::nullopt;

    const Attributes attributes =
        parseAttributes(semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon));
    cookie.createdAt = now;
    if (attributes.maxAge) {
        // RFC 6265 5.2.2: zero or less means the earliest representable time, that is: already expired.
        cookie.expiresAt = *attributes.maxAge <= 0 ? Date{-std::numeric_limits<double>::max()}
                                                   : now.addingTimeInterval(*attributes.maxAge);
    } else if (attributes.expires) {
        cookie.expiresAt = *attributes.expires;
    } else {
        cookie.expiresAt = Cookie::distantFuture;
    }

    const std::string canonicalHost = canonicalCookieHost(host);
    if (canonicalHost.empty()) return std::nullopt;
    cookie.domain = canonicalHost;
    cookie.hostOnly = true;
    if (attributes.domain && *attributes.domain != canonicalHost) {
        // Without a public-suffix list, a bare top-level name ("com") is refused outright.
        if (attributes.domain->find('.') == std::string::npos) return std::nullopt;
        if (!cookieDomainMatches(canonicalHost, *attributes.domain)) return std::nullopt;
        cookie.domain = *attributes.domain;
        cookie.hostOnly = false;
    } else if (attributes.domain && attributes.domain->find('.') != std::string::npos) {
        cookie.hostOnly = false;  // Domain names the host itself: its subdomains receive it too
    }
    cookie.path = attributes.path ? *attributes.path : std::string(defaultPath);
    cookie.secure = attributes.secure;
    return cookie;
}

std::vector<Cookie> CookieJar::cookies(const HTTP::Request& request, const HTTP::Response& response,
                                       foundation::Date now) {
    const auto host = hostOf(request);
    if (!host) return {};
    const std::string path = defaultPath(request);
    std::vector<Cookie> found;
    for (const auto& header : response.headers) {
        if (!equalsIgnoringCase(header.name, "set-cookie")) continue;
        if (auto cookie = parse(header.value, *host, path, now)) found.push_back(std::move(*cookie));
    }
    return found;
}

void CookieJar::store(const std::vector<Cookie>& cookies, foundation::Date now) {
    std::lock_guard lock(mutex_);
    for (const Cookie& cookie : cookies) {
        const Key key{cookie.name, cookie.path};
        std::optional<Entry> replaced;
        // One cookie per (domain, name, path) across both maps: a host-only and a domain cookie replace each other.
        for (auto* map : {&hostOnlyCookies_, &subdomainCookies_}) {
            const auto domain = map->find(cookie.domain);
            if (domain == map->end()) continue;
            if (const auto stored = domain->second.find(key); stored != domain->second.end()) {
                replaced = stored->second;
                domain->second.erase(stored);
                if (domain->second.empty()) map->erase(domain);
            }
        }
        if (cookie.expiresAt <= now) continue;
        Entry entry{cookie, replaced ? replaced->sequence : nextSequence_++};
        if (replaced) entry.cookie.createdAt = replaced->cookie.createdAt;
        (cookie.hostOnly ? hostOnlyCookies_ : subdomainCookies_)[cookie.domain].insert_or_assign(key, std::move(entry));
    }
}

std::vector<Cookie> CookieJar::cookies(std::string_view host, std::string_view path, bool isSecure,
                                       foundation::Date now) const {
    const std::string canonicalHost = canonicalCookieHost(host);
    std::vector<const Entry*> selected;
    const auto take = [&](const DomainCookies& domainCookies) {
        for (const auto& [key, entry] : domainCookies) {
            const Cookie& cookie = entry.cookie;
            if (cookie.expiresAt <= now || (cookie.secure && !isSecure)) continue;
            if (cookiePathMatches(path, cookie.path)) selected.push_back(&entry);
        }
    };
    std::lock_guard lock(mutex_);
    if (const auto found = hostOnlyCookies_.find(canonicalHost); found != hostOnlyCookies_.end()) take(found->second);
    for (const auto& [domain, domainCookies] : subdomainCookies_)
        if (cookieDomainMatches(canonicalHost, domain)) take(domainCookies);
    std::sort(selected.begin(), selected.end(), [](const Entry* a, const Entry* b) {
        if (a->cookie.path.size() != b->cookie.path.size()) return a->cookie.path.size() > b->cookie.path.size();
        if (a->cookie.createdAt != b->cookie.createdAt) return a->cookie.createdAt < b->cookie.createdAt;
        return a->sequence < b->sequence;
    });
    std::vector<Cookie> cookies;
    for (const Entry* entry : selected) cookies.push_back(entry->cookie);
    return cookies;
}

HTTP::Request CookieJar::apply(const HTTP::Request& request, bool isSecure, foundation::Date now) const {
    const auto host = hostOf(request);
    if (!host) return request;
    const auto selected = cookies(*host, requestPath(request.uri), isSecure, now);
    if (selected.empty()) return request;

    std::vector<HeaderItem> items;
    if (const auto index = firstIndex(request.headers, "cookie")) items = headerItems(request.headers[*index].value);
    for (const Cookie& cookie : selected) {
        const auto same = std::find_if(items.begin(), items.end(), [&](const HeaderItem& item) {
            return !item.takenByJar && item.name == cookie.name;
        });
        HeaderItem written{cookie.name + "=" + cookie.value, cookie.name, true};
        if (same != items.end()) *same = std::move(written);
        else items.push_back(std::move(written));
    }
    std::string header;
    for (const auto& item : items) {
        if (!header.empty()) header += "; ";
        header += item.text;
    }
    HTTP::Request merged = request;
    setValue(merged.headers, std::move(header), "cookie");
    return merged;
}

std::size_t CookieJar::count() const {
    std::lock_guard lock(mutex_);
    std::size_t total = 0;
    for (const auto* map : {&hostOnlyCookies_, &subdomainCookies_})
        for (const auto& [domain, domainCookies] : *map) total += domainCookies.size();
    return total;
}

std::size_t CookieJar::domainCount() const {
    std::lock_guard lock(mutex_);
    return hostOnlyCookies_.size() + subdomainCookies_.size();
}

std::vector<Cookie> CookieJar::allCookies() const {
    std::lock_guard lock(mutex_);
    std::vector<Cookie> all;
    for (const auto* map : {&hostOnlyCookies_, &subdomainCookies_})
        for (const auto& [domain, domainCookies] : *map)
            for (const auto& [key, entry] : domainCookies) all.push_back(entry.cookie);
    return all;
}

void CookieJar::remove(const foundation::UUID& uuid) {
    std::lock_guard lock(mutex_);
    for (auto* map : {&hostOnlyCookies_, &subdomainCookies_}) {
        for (auto domain = map->begin(); domain != map->end();) {
            std::erase_if(domain->second, [&](const auto& entry) { return entry.second.cookie.uuid == uuid; });
            domain = domain->second.empty() ? map->erase(domain) : std::next(domain);
        }
    }
}

void CookieJar::removeAll() {
    std::lock_guard lock(mutex_);
    hostOnlyCookies_.clear();
    subdomainCookies_.clear();
}

}  // namespace tarn
