#include "Platform/Foundation/URL.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>

namespace foundation {

namespace {

// Character classes of RFC 3986, as bits of one table.
enum : std::uint8_t {
    kAlpha = 1,
    kDigit = 2,
    kUnreservedMark = 4,  // "-" "." "_" "~"
    kSubDelim = 8,        // "!" "$" "&" "'" "(" ")" "*" "+" "," ";" "="
    kColon = 16,
    kAt = 32,
    kSlash = 64,
    kQuestion = 128,
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[c] = kAlpha;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = kAlpha;
    for (int c = '0'; c <= '9'; ++c) table[c] = kDigit;
    for (char c : std::string_view("-._~")) table[static_cast<unsigned char>(c)] = kUnreservedMark;
    for (char c : std::string_view("!$&'()*+,;=")) table[static_cast<unsigned char>(c)] = kSubDelim;
    table[':'] = kColon;
    table['@'] = kAt;
    table['/'] = kSlash;
    table['?'] = kQuestion;
    return table;
}
constexpr auto kClasses = makeClasses();

constexpr std::uint8_t kUnreserved = kAlpha | kDigit | kUnreservedMark;
constexpr std::uint8_t kUserSet = kUnreserved | kSubDelim;
constexpr std::uint8_t kPasswordSet = kUserSet | kColon;
constexpr std::uint8_t kHostSet = kUnreserved | kSubDelim;
constexpr std::uint8_t kPathSet = kUnreserved | kSubDelim | kColon | kAt | kSlash;
constexpr std::uint8_t kQuerySet = kPathSet | kQuestion;

bool inSet(char c, std::uint8_t set) { return (kClasses[static_cast<unsigned char>(c)] & set) != 0; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Every character is in the set or starts a "%" escape of two hexadecimal digits.
bool isEncoded(std::string_view text, std::uint8_t set) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
            i += 2;
        } else if (!inSet(text[i], set)) {
            return false;
        }
    }
    return true;
}

std::string encode(std::string_view text, std::uint8_t set, std::string_view alsoEncoded = {}) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (inSet(c, set) && alsoEncoded.find(c) == std::string_view::npos) {
            out.push_back(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

// Text that passed isEncoded.
std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> decoded(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return decode(*text);
}

std::optional<std::string> encoded(const std::optional<std::string>& text, std::uint8_t set) {
    if (!text) return std::nullopt;
    return encode(*text, set);
}

bool assignIfEncoded(std::optional<std::string>& component, std::optional<std::string> text, std::uint8_t set) {
    if (text && !isEncoded(*text, set)) return false;
    component = std::move(text);
    return true;
}

bool isScheme(std::string_view text) {
    if (text.empty() || !inSet(text[0], kAlpha)) return false;
    for (char c : text.substr(1))
        if (!inSet(c, kAlpha | kDigit) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

bool isIPv6Address(std::string_view text) {
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return false;
    for (char c : text)
        if (hexValue(c) < 0 && c != ':' && c != '.') return false;
    in6_addr address;
    return ::inet_pton(AF_INET6, std::string(text).c_str(), &address) == 1;
}

// An encoded host: "[" IPv6 "]" or a registered name (IPv4 addresses are registered names here too).
bool isEncodedHost(std::string_view text) {
    if (!text.empty() && text.front() == '[')
        return text.size() >= 2 && text.back() == ']' && isIPv6Address(text.substr(1, text.size() - 2));
    return isEncoded(text, kHostSet);
}

std::optional<std::int64_t> parsePort(std::string_view digits) {
    std::int64_t port = 0;
    for (char c : digits) {
        if (!inSet(c, kDigit)) return std::nullopt;
        port = port * 10 + (c - '0');
        if (port > 65535) return std::nullopt;
    }
    return port;
}

bool parseAuthority(std::string_view authority, URLComponents& components) {
    const auto at = authority.find('@');
    if (at != std::string_view::npos) {
        const std::string_view userinfo = authority.substr(0, at);
        const auto colon = userinfo.find(':');
        if (!components.setPercentEncodedUser(std::string(userinfo.substr(0, colon)))) return false;
        if (colon != std::string_view::npos &&
            !components.setPercentEncodedPassword(std::string(userinfo.substr(colon + 1))))
            return false;
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    std::optional<std::string_view> port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return false;
        host = authority.substr(0, close + 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (!components.setPercentEncodedHost(std::string(host))) return false;
    if (port && !port->empty()) {
        const auto number = parsePort(*port);
        if (!number) return false;
        components.setPort(number);
    }
    return true;
}

}  // namespace

// ---- URLComponents ----

std::optional<URLComponents> URLComponents::parse(std::string_view text) {
    URLComponents components;
    std::size_t i = 0;
    if (!text.empty() && inSet(text[0], kAlpha)) {
        const auto colon = text.find_first_of(":/?#");
        if (colon != std::string_view::npos && text[colon] == ':' && isScheme(text.substr(0, colon))) {
            components.scheme_ = std::string(text.substr(0, colon));
            i = colon + 1;
        }
    }
    const bool hasAuthority = text.substr(i, 2) == "//";
    if (hasAuthority) {
        i += 2;
        auto end = text.find_first_of("/?#", i);
        if (end == std::string_view::npos) end = text.size();
        if (!parseAuthority(text.substr(i, end - i), components)) return std::nullopt;
        i = end;
    }
    auto pathEnd = text.find_first_of("?#", i);
    if (pathEnd == std::string_view::npos) pathEnd = text.size();
    if (!components.setPercentEncodedPath(std::string(text.substr(i, pathEnd - i)))) return std::nullopt;
    i = pathEnd;
    if (i < text.size() && text[i] == '?') {
        auto queryEnd = text.find('#', i);
        if (queryEnd == std::string_view::npos) queryEnd = text.size();
        if (!components.setPercentEncodedQuery(std::string(text.substr(i + 1, queryEnd - i - 1)))) return std::nullopt;
        i = queryEnd;
    }
    if (i < text.size() && !components.setPercentEncodedFragment(std::string(text.substr(i + 1)))) return std::nullopt;
    // A relative path whose first segment holds ":" would read as a scheme.
    if (!components.scheme_ && !hasAuthority) {
        const std::string_view path = components.path_;
        if (path.substr(0, path.find('/')).find(':') != std::string_view::npos) return std::nullopt;
    }
    return components;
}

std::optional<std::string> URLComponents::user() const { return decoded(user_); }
void URLComponents::setUser(const std::optional<std::string>& user) { user_ = encoded(user, kUserSet); }
std::optional<std::string> URLComponents::password() const { return decoded(password_); }
void URLComponents::setPassword(const std::optional<std::string>& password) {
    password_ = encoded(password, kPasswordSet);
}

std::optional<std::string> URLComponents::host() const {
    if (!host_) return std::nullopt;
    if (!host_->empty() && host_->front() == '[') return host_->substr(1, host_->size() - 2);
    return decode(*host_);
}

void URLComponents::setHost(const std::optional<std::string>& host) {
    if (!host) host_.reset();
    else if (isIPv6Address(*host)) host_ = "[" + *host + "]";
    else host_ = encode(*host, kHostSet);
}

std::string URLComponents::path() const { return decode(path_); }
void URLComponents::setPath(std::string_view path) { path_ = encode(path, kPathSet); }
std::optional<std::string> URLComponents::query() const { return decoded(query_); }
void URLComponents::setQuery(const std::optional<std::string>& query) { query_ = encoded(query, kQuerySet); }
std::optional<std::string> URLComponents::fragment() const { return decoded(fragment_); }
void URLComponents::setFragment(const std::optional<std::string>& fragment) {
    fragment_ = encoded(fragment, kQuerySet);
}

bool URLComponents::setPercentEncodedUser(std::optional<std::string> user) {
    return assignIfEncoded(user_, std::move(user), kUserSet);
}
bool URLComponents::setPercentEncodedPassword(std::optional<std::string> password) {
    return assignIfEncoded(password_, std::move(password), kPasswordSet);
}
bool URLComponents::setPercentEncodedHost(std::optional<std::string> host) {
    if (host && !isEncodedHost(*host)) return false;
    host_ = std::move(host);
    return true;
}
bool URLComponents::setPercentEncodedPath(std::string path) {
    if (!isEncoded(path, kPathSet)) return false;
    path_ = std::move(path);
    return true;
}
bool URLComponents::setPercentEncodedQuery(std::optional<std::string> query) {
    return assignIfEncoded(query_, std::move(query), kQuerySet);
}
bool URLComponents::setPercentEncodedFragment(std::optional<std::string> fragment) {
    return assignIfEncoded(fragment_, std::move(fragment), kQuerySet);
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    if (!query_) return std::nullopt;
    std::vector<URLQueryItem> items;
    if (query_->empty()) return items;
    std::string_view rest = *query_;
    while (true) {
        const auto amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) items.push_back({decode(item), std::nullopt});
        else items.push_back({decode(item.substr(0, equals)), decode(item.substr(equals + 1))});
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    std::string query;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const URLQueryItem& item = (*items)[i];
        if (i > 0) query += '&';
        query += encode(item.name, kQuerySet, "&=+");
        if (item.value) query += '=' + encode(*item.value, kQuerySet, "&=+");
    }
    query_ = std::move(query);
}

std::optional<std::string> URLComponents::string() const {
    std::string text;
    if (scheme_) {
        if (!isScheme(*scheme_)) return std::nullopt;
        text += *scheme_ + ':';
    }
    if (host_) {
        text += "//";
        if (user_) {
            text += *user_;
            if (password_) text += ':' + *password_;
            text += '@';
        } else if (password_) {
            return std::nullopt;
        }
        text += *host_;
        if (port_) {
            if (*port_ < 0 || *port_ > 65535) return std::nullopt;
            text += ':' + std::to_string(*port_);
        }
        if (!path_.empty() && path_.front() != '/') return std::nullopt;
    } else {
        if (user_ || password_ || port_) return std::nullopt;
        if (path_.starts_with("//")) return std::nullopt;
        if (!scheme_ && path_.substr(0, path_.find('/')).find(':') != std::string::npos) return std::nullopt;
    }
    text += relativeReference();
    return text;
}

std::optional<URL> URLComponents::url() const {
    const auto text = string();
    if (!text) return std::nullopt;
    return URL::parse(*text);
}

std::string URLComponents::relativeReference() const {
    std::string text = path_;
    if (query_) text += '?' + *query_;
    if (fragment_) text += '#' + *fragment_;
    return text;
}

// ---- URL ----

std::optional<URL> URL::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    auto components = URLComponents::parse(text);
    if (!components) return std::nullopt;
    return URL(std::string(text), std::move(*components));
}

URL URL::fileURL(const std::filesystem::path& path) {
    URLComponents components;
    components.setScheme("file");
    components.setPercentEncodedHost("");
    components.setPath(std::filesystem::absolute(path).lexically_normal().string());
    return *components.url();
}

bool URL::isFileURL() const {
    const auto& scheme = components_.scheme();
    if (!scheme || scheme->size() != 4) return false;
    for (std::size_t i = 0; i < 4; ++i)
        if ((static_cast<unsigned char>((*scheme)[i]) | 0x20) != static_cast<unsigned char>("file"[i])) return false;
    return true;
}

std::optional<URL> urlFromTarget(std::string_view host, std::int64_t port, bool isSSL, std::string_view uri) {
    const auto request = URL::parse(uri);
    if (!request) return std::nullopt;
    URLComponents components;
    components.setScheme(isSSL ? "https" : "http");
    components.setHost(std::string(host));
    // The URI's own escapes are kept: decoding and encoding again would turn "%2F" into "/" and "%25" into "%".
    components.setPercentEncodedPath(request->components().percentEncodedPath());
    components.setPercentEncodedQuery(request->components().percentEncodedQuery());
    components.setPercentEncodedFragment(request->components().percentEncodedFragment());
    if (port != (isSSL ? 443 : 80)) components.setPort(port);
    return components.url();
}

bool isValidHostName(std::string_view text) {
    std::size_t labelStart = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            const std::string_view label = text.substr(labelStart, i - labelStart);
            if (label.empty() || label.front() == '-' || label.back() == '-') return false;
            labelStart = i + 1;
        } else if (!inSet(text[i], kAlpha | kDigit) && text[i] != '-') {
            return false;
        }
    }
    return true;
}

}  // namespace foundation
