#include "Platform/Foundation/URL.h"

#include <gtest/gtest.h>

namespace foundation {
namespace {

using Text = std::optional<std::string>;
using Port = std::optional<std::int64_t>;

TEST(URLTest, ParsesEachComponentInEncodedAndDecodedForm) {
    struct Case {
        std::string_view name, text;
        Text scheme, user, password, host;
        Port port;
        std::string path, encodedPath;
        Text query, fragment;
    };
    const Case cases[] = {
        {"every component", "https://us%20er:pa:ss@Example.com:8443/a/b%2Fc?x=1&y#fr%20ag", "https", "us er", "pa:ss",
         "Example.com", 8443, "/a/b/c", "/a/b%2Fc", "x=1&y", "fr ag"},
        {"IPv6 literal", "http://[::1]:8080/", "http", {}, {}, "::1", 8080, "/", "/", {}, {}},
        {"empty port", "http://host:/p", "http", {}, {}, "host", {}, "/p", "/p", {}, {}},
        {"origin form", "/a/b?x=1#top", {}, {}, {}, {}, {}, "/a/b", "/a/b", "x=1", "top"},
        {"network path", "//host/p", {}, {}, {}, "host", {}, "/p", "/p", {}, {}},
        {"no authority", "mailto:someone@example.com", "mailto", {}, {}, {}, {}, "someone@example.com",
         "someone@example.com", {}, {}},
        {"file with empty host", "file:///tmp/x%20y", "file", {}, {}, "", {}, "/tmp/x y", "/tmp/x%20y", {}, {}},
        {"empty query and fragment", "/p?#", {}, {}, {}, {}, {}, "/p", "/p", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto components = URLComponents::parse(c.text);
        ASSERT_TRUE(components);
        EXPECT_EQ(components->scheme(), c.scheme);
        EXPECT_EQ(components->user(), c.user);
        EXPECT_EQ(components->password(), c.password);
        EXPECT_EQ(components->host(), c.host);
        EXPECT_EQ(components->port(), c.port);
        EXPECT_EQ(components->path(), c.path);
        EXPECT_EQ(components->percentEncodedPath(), c.encodedPath);
        EXPECT_EQ(components->query(), c.query);
        EXPECT_EQ(components->fragment(), c.fragment);
        // What parses composes back to text with the same components.
        const auto text = components->string();
        ASSERT_TRUE(text);
        EXPECT_EQ(URLComponents::parse(*text), components);
    }
}

TEST(URLTest, RefusesTextThatIsNotAURIReference) {
    const std::string_view invalid[] = {
        "http://exa mple.com/", "/a b",       "/a%zz",        "/a%2",          "http://host:99999/", "http://[::1/",
        "http://[zz::1]/",      "http://[::1]x/", "http://a@b@c/", "1a:b/c",     "/x#a#b",             "http://h/\n",
    };
    for (std::string_view text : invalid) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(URLComponents::parse(text));
        EXPECT_FALSE(URL::parse(text));
    }
    EXPECT_FALSE(URL::parse(""));
}

TEST(URLTest, ComposesOnlyComponentsThatFormAReference) {
    URLComponents components;
    components.setScheme("http");
    components.setHost("::1");
    components.setPort(8080);
    components.setPath("/a b/\xC3\xBC");
    components.setQuery("q=a b");
    EXPECT_EQ(components.string(), "http://[::1]:8080/a%20b/%C3%BC?q=a%20b");
    EXPECT_EQ(components.percentEncodedHost(), "[::1]");

    components.setHost("exa mple");
    EXPECT_EQ(components.percentEncodedHost(), "exa%20mple");

    // A refused encoded form changes nothing.
    EXPECT_FALSE(components.setPercentEncodedPath("/a b"));
    EXPECT_EQ(components.percentEncodedPath(), "/a%20b/%C3%BC");

    struct Case {
        std::string_view name;
        void (*change)(URLComponents&);
    };
    const Case refused[] = {
        {"relative path after a host", [](URLComponents& c) { c.setPath("a"); }},
        {"port outside the range", [](URLComponents& c) { c.setPort(70000); }},
        {"port without host", [](URLComponents& c) { c.setHost(std::nullopt); }},
        {"scheme not starting with a letter", [](URLComponents& c) { c.setScheme("1http"); }},
        {"path starting with // without host",
         [](URLComponents& c) {
             c.setHost(std::nullopt);
             c.setPort(std::nullopt);
             c.setPath("//x");
         }},
        {"first segment with a colon without scheme",
         [](URLComponents& c) {
             c.setScheme(std::nullopt);
             c.setHost(std::nullopt);
             c.setPort(std::nullopt);
             c.setPath("a:b");
         }},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        URLComponents changed = *URLComponents::parse("http://host:80/p");
        c.change(changed);
        EXPECT_FALSE(changed.string());
        EXPECT_FALSE(changed.url());
    }
}

TEST(URLTest, QueryItemsSurviveARoundTrip) {
    const auto parsed = URLComponents::parse("/p?a=1&b=&c&d=x%26y&e=1+2");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->queryItems(), (std::vector<URLQueryItem>{
                                        {"a", "1"}, {"b", ""}, {"c", std::nullopt}, {"d", "x&y"}, {"e", "1+2"}}));

    URLComponents components;
    components.setPath("/search");
    const std::vector<URLQueryItem> items{{"q", "a&b=c+d #"}, {"flag", std::nullopt}, {"", ""}};
    components.setQueryItems(items);
    EXPECT_EQ(components.percentEncodedQuery(), "q=a%26b%3Dc%2Bd%20%23&flag&=");
    EXPECT_EQ(URLComponents::parse(*components.string())->queryItems(), items);

    components.setQueryItems(std::nullopt);
    EXPECT_EQ(components.string(), "/search");
    EXPECT_EQ(URLComponents::parse("/p")->queryItems(), std::nullopt);
}

TEST(URLTest, RelativeReferenceJoinsPathQueryAndFragment) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"http://h/p", "/p"},
        {"http://h/p?a=1#f", "/p?a=1#f"},
        {"http://h/p?#", "/p?#"},
        {"http://h/a%20b?q=%2F", "/a%20b?q=%2F"},
        {"http://h", ""},
    };
    for (const auto& [text, reference] : cases) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(URLComponents::parse(text)->relativeReference(), reference);
    }
}

TEST(URLTest, FileURLs) {
    const URL url = URL::fileURL("/tmp/a b/c.tarn");
    EXPECT_EQ(url.absoluteString(), "file:///tmp/a%20b/c.tarn");
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.filePath(), std::filesystem::path("/tmp/a b/c.tarn"));
    EXPECT_TRUE(URL::parse("FILE:///x")->isFileURL());
    EXPECT_FALSE(URL::parse("https://host/x")->isFileURL());
    EXPECT_FALSE(URL::parse("/x")->isFileURL());
}

TEST(URLTest, RequestURLsTakeSchemeHostAndPortFromTheTarget) {
    struct Case {
        std::string_view name, host;
        std::int64_t port;
        bool isSSL;
        std::string_view uri;
        Text url;
    };
    const Case cases[] = {
        {"default TLS port", "example.com", 443, true, "/a/b?x=1#top", "https://example.com/a/b?x=1#top"},
        {"other TLS port", "example.com", 8443, true, "/", "https://example.com:8443/"},
        {"default plain port", "example.com", 80, false, "/", "http://example.com/"},
        {"TLS port on plain HTTP", "example.com", 443, false, "/", "http://example.com:443/"},
        {"absolute form", "example.com", 443, true, "http://other.test:81/x?y=1", "https://example.com/x?y=1"},
        {"escapes kept as written", "example.com", 443, true, "/a%20b%2Fc?q=%2F%25#f%25",
         "https://example.com/a%20b%2Fc?q=%2F%25#f%25"},
        {"IPv6 target", "::1", 8080, false, "/p", "http://[::1]:8080/p"},
        {"URI that does not parse", "example.com", 443, true, "/a b", {}},
        {"empty URI", "example.com", 443, true, "", {}},
        {"authority form", "example.com", 443, true, "example.com:443", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = urlFromTarget(c.host, c.port, c.isSSL, c.uri);
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.url);
    }
}

TEST(URLTest, HostNamesAreCheckedLabelByLabel) {
    const std::string_view accepted[] = {"example", "a.b.c", "192.168.0.1", "999.999.999.999", "a", "A1.b2",
                                         "xn--bcher-kva.example", "a--b.c"};
    const std::string_view refused[] = {"",         "exa mple", "a_b",       ".a",          "a.",          "a..b",
                                        "-a.b",     "a-.b",     "*.example", "host:80",     "b\xC3\xBC" "cher.de",
                                        "::1",      "a\tb",     "example.com\n", "\nexample.com"};
    for (std::string_view text : accepted) EXPECT_TRUE(isValidHostName(text)) << text;
    for (std::string_view text : refused) EXPECT_FALSE(isValidHostName(text)) << text;

    // Long names are fine: the check keeps no state per character.
    std::string longName;
    for (int i = 0; i < 200000; ++i) longName += "ab-c.";
    longName += "d";
    EXPECT_TRUE(isValidHostName(longName));
    EXPECT_FALSE(isValidHostName(longName + "-"));
}

}  // namespace
}  // namespace foundation
