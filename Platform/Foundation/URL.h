#pragma once
// URLs as RFC 3986 URI references: parsed into components and composed back, each component in its
// percent-encoded form (as it stands in the text) and its decoded form. Only well-formed text parses: a
// character outside its component's set, a "%" without two hexadecimal digits, a port above 65535 or a bad
// IPv6 literal makes the whole text invalid; nothing is repaired or encoded behind the caller's back.
//
// The decoded forms are the bytes the escapes stand for; an IPv6 host is given without its brackets.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class URL;

struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;  // none for an item without "="
    friend bool operator==(const URLQueryItem&, const URLQueryItem&) = default;
};

class URLComponents {
public:
    URLComponents() = default;
    // The components of a URI reference (absolute or relative); nothing when the text is not one.
    static std::optional<URLComponents> parse(std::string_view text);

    // Decoded forms; the setters encode whatever the component does not allow as it is.
    const std::optional<std::string>& scheme() const { return scheme_; }
    void setScheme(std::optional<std::string> scheme) { scheme_ = std::move(scheme); }
    std::optional<std::string> user() const;
    void setUser(const std::optional<std::string>& user);
    std::optional<std::string> password() const;
    void setPassword(const std::optional<std::string>& password);
    std::optional<std::string> host() const;
    // An IPv6 address ("::1") is put in brackets; any other text is encoded as a registered name.
    void setHost(const std::optional<std::string>& host);
    std::optional<std::int64_t> port() const { return port_; }
    void setPort(std::optional<std::int64_t> port) { port_ = port; }
    std::string path() const;
    void setPath(std::string_view path);
    std::optional<std::string> query() const;
    void setQuery(const std::optional<std::string>& query);
    std::optional<std::string> fragment() const;
    void setFragment(const std::optional<std::string>& fragment);

    // Percent-encoded forms. A setter refuses text that is not valid for its component (returns false and
    // changes nothing).
    const std::optional<std::string>& percentEncodedUser() const { return user_; }
    bool setPercentEncodedUser(std::optional<std::string> user);
    const std::optional<std::string>& percentEncodedPassword() const { return password_; }
    bool setPercentEncodedPassword(std::optional<std::string> password);
    // With the brackets of an IPv6 literal.
    const std::optional<std::string>& percentEncodedHost() const { return host_; }
    bool setPercentEncodedHost(std::optional<std::string> host);
    const std::string& percentEncodedPath() const { return path_; }
    bool setPercentEncodedPath(std::string path);
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    bool setPercentEncodedQuery(std::optional<std::string> query);
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }
    bool setPercentEncodedFragment(std::optional<std::string> fragment);

    // The query split at "&" and at each item's first "=", decoded ("+" stays a plus sign).
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    // Names and values are encoded so that "&", "=", "+" and "#" in them survive a round trip.
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    // The text of the reference; nothing when the components do not form one: a scheme that is not letters,
    // digits, "+", "-" and "." after a letter; user, password or port without a host; a port outside
    // 0...65535; a path that does not start with "/" after a host, or that starts with "//" without one; a
    // first path segment with ":" when there is neither scheme nor host.
    std::optional<std::string> string() const;
    std::optional<URL> url() const;
    // The encoded path, then "?" and the encoded query when there is one, then "#" and the encoded fragment
    // when there is one (present but empty still adds its "?" or "#"): the request target of an HTTP request.
    std::string relativeReference() const;

    friend bool operator==(const URLComponents&, const URLComponents&) = default;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    std::optional<std::int64_t> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

class URL {
public:
    // Nothing for the empty text and for text that is not a URI reference.
    static std::optional<URL> parse(std::string_view text);
    // "file://" and the absolute, encoded form of the path.
    static URL fileURL(const std::filesystem::path& path);

    const std::string& absoluteString() const { return text_; }
    const URLComponents& components() const { return components_; }
    const std::optional<std::string>& scheme() const { return components_.scheme(); }
    std::optional<std::string> host() const { return components_.host(); }
    std::optional<std::int64_t> port() const { return components_.port(); }
    // Decoded.
    std::string path() const { return components_.path(); }
    // Encoded, as they stand in the text.
    const std::optional<std::string>& query() const { return components_.percentEncodedQuery(); }
    const std::optional<std::string>& fragment() const { return components_.percentEncodedFragment(); }

    // The scheme is "file" (in any letter case).
    bool isFileURL() const;
    // The decoded path of a file URL as a file-system path.
    std::filesystem::path filePath() const { return std::filesystem::path(path()); }

    friend bool operator==(const URL& a, const URL& b) { return a.text_ == b.text_; }

private:
    URL(std::string text, URLComponents components) : text_(std::move(text)), components_(std::move(components)) {}
    std::string text_;
    URLComponents components_;
};

// The URL of a recorded request: scheme, host and port from its target (the port only when it is not the
// scheme's default, 443 for "https", 80 for "http"), path, query and fragment from its request URI as written
// (an absolute-form URI gives only those three). Nothing when the URI is not a URI reference or the parts
// form no URL.
std::optional<URL> urlFromTarget(std::string_view host, std::int64_t port, bool isSSL, std::string_view uri);

// A host name: labels of ASCII letters, digits and hyphens joined by single dots, no label empty or starting
// or ending with a hyphen, no length limits. Linear in the length of the text; a line break anywhere refuses it.
bool isValidHostName(std::string_view text);

}  // namespace foundation
