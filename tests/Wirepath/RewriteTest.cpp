#include "wirepath/Rewrite.h"

#include <gtest/gtest.h>

#include "GoldenJSON.h"

namespace wirepath {
namespace {

using foundation::Data;
using foundation::DecodingErrorKind;
using foundation::Object;
using foundation::Value;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;

constexpr std::string_view kFile = "rewrites.json";

TEST(RewriteTest, RoundTripGoldenRules) {
    const Rewrite edit = expectRoundTrip<Rewrite>(fixture(kFile, "editBoth"));
    EXPECT_EQ(edit.match.scheme, Rewrite::Scheme::https);
    EXPECT_EQ(edit.match.uri, "/v1/");
    EXPECT_EQ(edit.match.method, Rewrite::Method::post);
    EXPECT_EQ(edit.requestEdit.bodyData, (Data{'{', '"', 'o', 'k', '"', ':', 't', 'r', 'u', 'e', '}'}));
    EXPECT_EQ(edit.responseEdit.status, 418);
    EXPECT_EQ(edit.responseEdit.bodyReplaces.at(0).match, "/\"price\":\\s*\\d+/");

    const Rewrite respond = expectRoundTrip<Rewrite>(fixture(kFile, "respondLocally"));
    EXPECT_EQ(respond.requestAction, Rewrite::Request::Action::respond);
    EXPECT_FALSE(respond.match.uri);
    EXPECT_FALSE(respond.responseEdit.status);
    EXPECT_EQ(respond.requestResponse.headers.size(), 2u);
    EXPECT_TRUE(respond.requestEdit.bodyData.empty());
}

template <class E> std::vector<std::string> storedNames() {
    std::vector<std::string> names;
    for (const auto& [value, name] : foundation::EnumCases<E>::cases)
        names.push_back(foundation::toJSON(foundation::encode(value)));
    return names;
}

// These keys are what hosts and stored settings hold; the order is that of allCases.
TEST(RewriteTest, EnumerationsEncodeAsTheirCaseNames) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(storedNames<Rewrite::Scheme>(), (Names{R"({"any":{}})", R"({"http":{}})", R"({"https":{}})"}));
    EXPECT_EQ(storedNames<Rewrite::Method>(),
              (Names{R"({"any":{}})", R"({"get":{}})", R"({"post":{}})", R"({"put":{}})", R"({"patch":{}})",
                     R"({"options":{}})", R"({"delete":{}})"}));
    EXPECT_EQ(storedNames<Rewrite::Request::Action>(),
              (Names{R"({"forward":{}})", R"({"edit":{}})", R"({"respond":{}})", R"({"drop":{}})"}));
    EXPECT_EQ(storedNames<Rewrite::Response::Action>(),
              (Names{R"({"forward":{}})", R"({"edit":{}})", R"({"drop":{}})"}));
    const Names options{R"({"original":{}})", R"({"replace":{}})", R"({"custom":{}})"};
    EXPECT_EQ(storedNames<Rewrite::URIOption>(), options);
    EXPECT_EQ(storedNames<Rewrite::BodyOption>(), options);
    EXPECT_EQ(methodName(Rewrite::Method::options), "OPTIONS");
}

// Replaces the value at a path of keys inside a golden rule.
Value edited(Value rule, std::initializer_list<std::string_view> path, Value replacement) {
    Value* at = &rule;
    for (auto key : path) at = at->get<Object>()->find(key);
    *at = std::move(replacement);
    return rule;
}

Value without(Value rule, std::string_view key) {
    rule.get<Object>()->erase(key);
    return rule;
}

TEST(RewriteTest, OptionalKeysMayBeNull) {
    Value rule = edited(fixture(kFile, "editBoth"), {"match", "uri"}, nullptr);
    rule = edited(std::move(rule), {"responseEdit", "status"}, nullptr);
    const auto decoded = foundation::decode<Rewrite>(rule);
    EXPECT_FALSE(decoded.match.uri);
    EXPECT_FALSE(decoded.responseEdit.status);
}

TEST(RewriteTest, RejectsWhatTheKindsDoNotAllow) {
    const Value golden = fixture(kFile, "respondLocally");
    const auto one = [](std::string_view name, Value inner = Object{}) { return Value(Object{{std::string(name), inner}}); };
    const struct {
        std::string_view name;
        Value rule;
        test::ExpectedFailure failure;
    } cases[] = {
        {"requestResponse is required whatever the action", without(golden, "requestResponse"),
         {DecodingErrorKind::keyNotFound, {"requestResponse"}}},
        {"method names are lower case", edited(golden, {"match", "method"}, one("GET")),
         {DecodingErrorKind::typeMismatch, {"match", "method"}, foundation::invalidNumberOfKeysDescription}},
        {"scheme as bare text", edited(golden, {"match", "scheme"}, "https"),
         {DecodingErrorKind::typeMismatch, {"match", "scheme"}}},
        {"fractional status", edited(golden, {"requestResponse", "status"}, 200.5),
         {DecodingErrorKind::dataCorrupted, {"requestResponse", "status"}}},
        {"number for isEnabled", edited(golden, {"isEnabled"}, 1), {DecodingErrorKind::typeMismatch, {"isEnabled"}}},
        {"bodyData not base64", edited(golden, {"requestResponse", "bodyData"}, "not base64!"),
         {DecodingErrorKind::dataCorrupted, {"requestResponse", "bodyData"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodingFailure<Rewrite>(foundation::toJSON(c.rule), c.failure);
    }
}

TEST(RewriteTest, TaggedUnionsDropUnknownKeysFirst) {
    const Value golden = fixture(kFile, "respondLocally");
    const Value strayInside = edited(golden, {"match", "method"}, Object{{"get", Object{{"stray", 1}}}});
    EXPECT_EQ(foundation::decode<Rewrite>(strayInside).match.method, Rewrite::Method::get);
    const Value extraName = edited(golden, {"match", "scheme"}, Object{{"http", Object{}}, {"gopher", Object{}}});
    EXPECT_EQ(foundation::decode<Rewrite>(extraName).match.scheme, Rewrite::Scheme::http);
}

RequestHeadRecord request(std::string method, std::string uri, std::vector<Header> headers) {
    return {.method = std::move(method), .uri = std::move(uri), .headers = std::move(headers)};
}

TEST(RewriteTest, MatchTestsSchemeMethodHostAndURI) {
    const Rewrite::Match apiPosts{.scheme = Rewrite::Scheme::any, .host = "api.example.com", .uri = "/api",
                                  .method = Rewrite::Method::post};
    const struct {
        std::string_view name;
        Rewrite::Match match;
        bool isSSL;
        RequestHeadRecord head;
        bool expected;
    } cases[] = {
        {"all four hold", apiPosts, true, request("POST", "/api/items", {{"Host", "api.example.com"}}), true},
        {"uri prefix is case-sensitive", apiPosts, true, request("POST", "/API/items", {{"host", "api.example.com"}}),
         false},
        {"method must be upper case", apiPosts, true, request("post", "/api", {{"Host", "api.example.com"}}), false},
        {"host with a port needs a star", apiPosts, false, request("POST", "/api", {{"Host", "api.example.com:8080"}}),
         false},
        {"star takes the port", {.host = "api.example.com*"}, false,
         request("GET", "/", {{"Host", "api.example.com:8080"}}), true},
        {"no host header matches nothing", {.host = "*"}, false, request("GET", "/", {}), false},
        {"first host header counts", {.host = "a.com"}, false, request("GET", "/", {{"Host", "b.com"}, {"Host", "a.com"}}),
         false},
        {"http never matches TLS", {.scheme = Rewrite::Scheme::http, .host = "*"}, true,
         request("GET", "/", {{"Host", "a"}}), false},
        {"https needs TLS", {.scheme = Rewrite::Scheme::https, .host = "*"}, false, request("GET", "/", {{"Host", "a"}}),
         false},
        {"present empty uri matches every uri", {.host = "*", .uri = ""}, false, request("GET", "/x", {{"Host", "a"}}),
         true},
        {"delete", {.host = "*", .method = Rewrite::Method::delete_}, false, request("DELETE", "/", {{"Host", "a"}}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.match.matches(c.isSSL, c.head), c.expected);
    }
}

TEST(RewriteTest, FirstEnabledMatchingRuleApplies) {
    std::vector<Rewrite> rules(3);
    rules[0] = {.title = "disabled", .isEnabled = false, .match = {.host = "*"}};
    rules[1] = {.title = "first enabled", .isEnabled = true, .match = {.host = "*.com"}};
    rules[2] = {.title = "also matches", .isEnabled = true, .match = {.host = "*"}};
    const auto head = request("GET", "/", {{"Host", "a.com"}});
    const Rewrite* chosen = firstMatchingRewrite(rules, false, head);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->title, "first enabled");
    EXPECT_FALSE(firstMatchingRewrite(rules, false, request("GET", "/", {})));
}

TEST(RewriteTest, ReplacesApplyInOrderAsLiteralsOrRegularExpressions) {
    const struct {
        std::string_view name;
        std::vector<Rewrite::Replace> replaces;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"a lone slash is literal", {{"/", "|"}}, "/a/b/", "|a|b|"},
        {"regular expression between slashes", {{"/a+/", "x"}}, "caaab aa", "cxb x"},
        {"template groups", {{"/(\\w+)@(\\w+)/", "$2 at $1"}}, "me@host", "host at me"},
        {"literal is case-sensitive", {{"Price", "cost"}}, "price Price", "price cost"},
        {"second sees the first's result", {{"cat", "dog"}, {"dog", "wolf"}}, "cat", "wolf"},
        {"invalid expression leaves the text", {{"/(/", "x"}}, "(((", "((("},
        {"empty literal changes nothing", {{"", "x"}}, "abc", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(applyingReplaces(std::string(c.text), c.replaces), c.expected);
    }
}

}  // namespace
}  // namespace wirepath
