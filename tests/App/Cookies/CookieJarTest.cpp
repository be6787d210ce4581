#include "App/Cookies/CookieJar.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Foundation/JSON.h"
#include "support/TestPaths.h"

namespace tarn {
namespace {

using foundation::Date;
using foundation::Object;
using foundation::Value;

const Date kNow = Date::fromUnix(1700000000);

HTTP::Request request(std::string uri, std::optional<std::string> host, HeaderList more = {}) {
    HTTP::Request r;
    r.uri = std::move(uri);
    r.method = "GET";
    if (host) r.headers.push_back({"Host", *host});
    for (auto& header : more) r.headers.push_back(std::move(header));
    return r;
}

HTTP::Response response(const std::vector<std::string>& setCookies) {
    HTTP::Response r;
    r.status = 200;
    for (const auto& line : setCookies) r.headers.push_back({"Set-Cookie", line});
    return r;
}

std::optional<std::string> header(const HTTP::Request& r, std::string_view lowercaseName) {
    const auto index = firstIndex(r.headers, lowercaseName);
    if (!index) return std::nullopt;
    return r.headers[*index].value;
}

struct URL {
    bool isSecure;
    std::string host;  // with the port, as a Host header carries it
    std::string path;
};

URL split(std::string_view url) {
    const auto scheme = url.find("://");
    const auto slash = url.find('/', scheme + 3);
    return {url.substr(0, scheme) == "https", std::string(url.substr(scheme + 3, slash - scheme - 3)),
            std::string(url.substr(slash))};
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> sortedItems(const std::string& header) {
    std::vector<std::string> items;
    std::stringstream stream(header);
    for (std::string item; std::getline(stream, item, ';');) {
        item.erase(0, item.find_first_not_of(' '));
        if (!item.empty()) items.push_back(item);
    }
    std::sort(items.begin(), items.end());
    return items;
}

// The table of Set-Cookie lines and request URLs in cookie_cases.json holds what RFC 6265 stores and sends.
// The jar must match it exactly, order included; Python's http.cookiejar and curl's cookie engine must match
// it too (as sets of cookies), except on the rows that name how that engine departs from the RFC.
class CookieReferenceTest : public ::testing::Test {
protected:
    static const foundation::Array& cases() {
        static const Value table = foundation::parseJSON(readText(test::testDataDir() / "cookie_cases.json"));
        return *table.get<foundation::Array>();
    }
    static std::string text(const Value& v) { return *v.get<std::string>(); }
    static const foundation::Array& array(const Value& v) { return *v.get<foundation::Array>(); }
};

TEST_F(CookieReferenceTest, JarSendsWhatTheRFCSends) {
    ASSERT_GE(cases().size(), 20u);
    for (const Value& row : cases()) {
        const Object& c = *row.get<Object>();
        SCOPED_TRACE(text(*c.find("name")));
        CookieJar jar;
        double second = 0;
        for (const Value& step : array(*c.find("set"))) {
            const URL url = split(text(array(step)[0]));
            std::vector<std::string> lines;
            for (const Value& line : array(array(step)[1])) lines.push_back(text(line));
            const auto now = kNow.addingTimeInterval(second++);
            jar.store(CookieJar::cookies(request(url.path, url.host), response(lines), now), now);
        }
        for (const Value& probe : array(*c.find("probes"))) {
            const URL url = split(text(array(probe)[0]));
            SCOPED_TRACE(text(array(probe)[0]));
            const auto sent = jar.apply(request(url.path, url.host), url.isSecure, kNow.addingTimeInterval(60));
            EXPECT_EQ(header(sent, "cookie").value_or(""), text(array(probe)[1]));
        }
    }
}

TEST_F(CookieReferenceTest, ReferenceEnginesAgreeExceptWhereTheyDepartFromTheRFC) {
    const auto out = std::filesystem::temp_directory_path() / ("tarn-cookie-refs-" + std::to_string(getpid()) + ".json");
    const std::string command = test::python() + " '" + (test::testDataDir() / "cookie_references.py").string() +
                                "' '" + (test::testDataDir() / "cookie_cases.json").string() + "' '" + out.string() +
                                "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    const Value results = foundation::parseJSON(readText(out));
    std::filesystem::remove(out);
    int compared = 0;
    for (const char* engine : {"cookiejar", "curl"}) {
        const Object& byCase = *results.get<Object>()->find(engine)->get<Object>();
        for (const Value& row : cases()) {
            const Object& c = *row.get<Object>();
            const std::string name = text(*c.find("name"));
            const Value* got = byCase.find(name);
            const Value* differs = c.find("differs");
            if (!got || (differs && differs->get<Object>()->contains(engine))) continue;
            SCOPED_TRACE(std::string(engine) + ": " + name);
            const auto& probes = array(*c.find("probes"));
            for (std::size_t i = 0; i < probes.size(); ++i) {
                EXPECT_EQ(sortedItems(text(array(*got)[i])), sortedItems(text(array(probes[i])[1])))
                    << text(array(probes[i])[0]);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 40);  // both engines really ran
}

TEST(CookieJarTest, ParsesAttributesIntoTheCookie) {
    const auto plain = CookieJar::parse("a=b", "Example.COM:8080", "/x", kNow);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->name, "a");
    EXPECT_EQ(plain->value, "b");
    EXPECT_EQ(plain->domain, "example.com");
    EXPECT_TRUE(plain->hostOnly);
    EXPECT_EQ(plain->path, "/x");
    EXPECT_EQ(plain->expiresAt, Cookie::distantFuture);
    EXPECT_EQ(plain->createdAt, kNow);

    const auto full = CookieJar::parse(" s = v 1 ; Domain=.Example.com; Path=/p; Max-Age=60; Secure; HttpOnly",
                                       "a.example.com", "/", kNow);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, "s");
    EXPECT_EQ(full->value, "v 1");
    EXPECT_EQ(full->domain, "example.com");
    EXPECT_FALSE(full->hostOnly);
    EXPECT_EQ(full->path, "/p");
    EXPECT_EQ(full->expiresAt, kNow.addingTimeInterval(60));
    EXPECT_TRUE(full->secure);

    // A Path that is not absolute falls back to the default path; a later attribute replaces an earlier one.
    EXPECT_EQ(CookieJar::parse("a=b; Path=/one; Path=relative", "h.com", "/d", kNow)->path, "/d");
    EXPECT_FALSE(CookieJar::parse(std::string("a=b\r\nX-Injected: 1"), "h.com", "/", kNow));
    EXPECT_FALSE(CookieJar::parse(std::string("a=b\0c", 5), "h.com", "/", kNow));
    EXPECT_TRUE(CookieJar::parse("a=b\tc", "h.com", "/", kNow));
    // An Expires the RFC's date reader cannot read counts as absent.
    EXPECT_EQ(CookieJar::parse("a=b; Expires=tomorrow", "h.com", "/", kNow)->expiresAt, Cookie::distantFuture);
}

TEST(CookieJarTest, DefaultPathIsTheDirectoryOfTheRequestPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/", "/a"}, {"/a", "/"}, {"/", "/"}, {"", "/"}, {"*", "/"},
        {"/a/b?c=/d/e", "/a"}, {"http://example.com/x/y?q", "/x"}, {"http://example.com", "/"},
    };
    for (const auto& [uri, expected] : cases) {
        EXPECT_EQ(CookieJar::defaultPath(request(uri, "h")), expected) << uri;
    }
}

TEST(CookieJarTest, ReadsTheRFCDateForms) {
    const double june9 = 1623233894;  // 2021-06-09T10:18:14Z
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"Wed, 09 Jun 2021 10:18:14 GMT", june9},
        {"Wednesday, 09-Jun-21 10:18:14 GMT", june9},
        {"Wed Jun  9 10:18:14 2021", june9},
        {"9 june 2021 10:18:14", june9},
        {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
        {"Sat, 29 Feb 2020 00:00:00 GMT", 1582934400},
        {"Sun, 29 Feb 2021 00:00:00 GMT", std::nullopt},
        {"Wed, 31 Jun 2021 10:18:14 GMT", std::nullopt},
        {"Wed, 09 Jun 1600 10:18:14 GMT", std::nullopt},
        {"Wed, 09 Jun 2021 24:00:00 GMT", std::nullopt},
        {"Wed, 09 Jun 2021", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto date = parseCookieDate(text);
        ASSERT_EQ(date.has_value(), expected.has_value());
        if (expected) {
            EXPECT_EQ(date->timeIntervalSince1970(), *expected);
        }
    }
}

TEST(CookieJarTest, UsersOwnCookieItemsAreKeptAsTyped) {
    CookieJar jar;
    jar.store({*CookieJar::parse("x=2; Path=/", "h.com", "/", kNow),
               *CookieJar::parse("w=3; Path=/", "h.com", "/", kNow.addingTimeInterval(1))},
              kNow);
    const auto merged = jar.apply(request("/", "h.com", {{"COOKIE", "x=1; y;z=a=b"}, {"Accept", "*/*"}}), false, kNow);
    ASSERT_EQ(merged.headers.size(), 3u);
    EXPECT_EQ(merged.headers[1].name, "COOKIE");
    EXPECT_EQ(merged.headers[1].value, "x=2; y; z=a=b; w=3");

    const auto appended = jar.apply(request("/", "h.com", {{"Accept", "*/*"}}), false, kNow);
    EXPECT_EQ(appended.headers.back().name, "cookie");
    EXPECT_EQ(appended.headers.back().value, "x=2; w=3");

    const auto untouched = request("/", "other.com", {{"Cookie", "x=1; ;y"}});
    EXPECT_EQ(jar.apply(untouched, false, kNow).headers[1].value, "x=1; ;y");
    EXPECT_EQ(jar.apply(request("/", std::nullopt), false, kNow).headers.size(), 0u);
}

TEST(CookieJarTest, StoringReplacesRemovesAndCounts) {
    CookieJar jar;
    const auto first = *CookieJar::parse("a=1; Path=/", "example.com", "/", kNow);
    const auto second = *CookieJar::parse("a=2; Path=/", "example.com", "/", kNow.addingTimeInterval(5));
    jar.store({first});
    jar.store({second});
    ASSERT_EQ(jar.count(), 1u);
    const Cookie kept = jar.allCookies()[0];
    EXPECT_EQ(kept.uuid, second.uuid);
    EXPECT_EQ(kept.value, "2");
    EXPECT_EQ(kept.createdAt, first.createdAt);  // RFC 6265 5.3 step 11.3

    // A domain cookie naming the same domain, name and path replaces the host-only one.
    jar.store({*CookieJar::parse("a=3; Path=/; Domain=example.com", "example.com", "/", kNow)});
    ASSERT_EQ(jar.count(), 1u);
    EXPECT_FALSE(jar.allCookies()[0].hostOnly);

    jar.store({*CookieJar::parse("b=1", "other.com", "/", kNow)});
    EXPECT_EQ(jar.domainCount(), 2u);
    jar.remove(jar.allCookies()[0].uuid);
    EXPECT_EQ(jar.domainCount(), 1u);
    EXPECT_EQ(jar.count(), 1u);
    jar.removeAll();
    EXPECT_EQ(jar.count(), 0u);
    EXPECT_EQ(jar.domainCount(), 0u);
}

TEST(CookieJarTest, CookiesExpireAndRequestsWithoutHostGetNone) {
    CookieJar jar;
    jar.store(CookieJar::cookies(request("/", "h.com"), response({"a=1; Max-Age=10"}), kNow), kNow);
    EXPECT_EQ(jar.cookies("h.com", "/", false, kNow.addingTimeInterval(9)).size(), 1u);
    EXPECT_TRUE(jar.cookies("h.com", "/", false, kNow.addingTimeInterval(10)).empty());
    EXPECT_TRUE(CookieJar::cookies(request("/", std::nullopt), response({"a=1"}), kNow).empty());
}

}  // namespace
}  // namespace tarn
