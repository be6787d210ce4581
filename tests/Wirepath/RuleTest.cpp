#include "wirepath/Rule.h"

#include <gtest/gtest.h>

#include "GoldenJSON.h"

namespace wirepath {
namespace {

using foundation::DecodingErrorKind;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;
using Part = Rule::Part;
using Position = Rule::Position;

const RequestHeadRecord kPost{
    .method = "POST",
    .uri = "/api/items?x=1",
    .headers = {{"Host", "a.b.c"}, {"Accept", "text/html"}, {"Content-Type", "application/json"}},
};
const RequestHeadRecord kNoHost{.method = "GET", .uri = "/", .headers = {}};
const ResponseHeadRecord kNoContent{.status = 204, .headers = {{"Server", "nginx"}, {"X-Cache", "HIT"}}};
const ResponseHeadRecord kOK{.status = 200, .headers = {}};

Rule rule(Part part, Position position, std::string value) {
    return {.isEnabled = true, .part = part, .position = position, .value = std::move(value)};
}

TEST(RuleTest, PositionsAndTheirNegations) {
    const struct {
        std::string_view name;
        Position position;
        std::string_view subject;
        std::string_view value;
        bool expected;
    } cases[] = {
        {"equal ignores case", Position::equal, "a.b.c", "A.B.C", true},
        {"equal with full lower-case mapping", Position::equal, "\u00c4RGER", "\u00e4rger", true},
        {"notEqual", Position::notEqual, "POST", "post", false},
        {"prefix", Position::prefix, "204", "2", true},
        {"empty prefix", Position::prefix, "204", "", false},
        {"suffix", Position::suffix, "a.COM", ".com", true},
        {"contain ignores case", Position::contain, "Accept: text/html", "accept: TEXT", true},
        {"empty value is never contained", Position::contain, "abc", "", false},
        {"notContain with an empty value", Position::notContain, "abc", "", true},
        {"wildcard is case-sensitive", Position::wildcard, "A.B.C", "*.b.c", false},
        {"wildcard", Position::wildcard, "a.b.c", "*.b.c", true},
        {"notWildcard", Position::notWildcard, "a.b.c", "*.b.c", false},
        {"regex", Position::regex, "/api/v2", "v\\d", true},
        {"invalid regex never matches", Position::regex, "(", "(", false},
        {"invalid regex: notRegex holds", Position::notRegex, "(", "(", true},
        {"notRegex", Position::notRegex, "/api/v2", "v\\d", false},
        {"regex that runs out of time is no match", Position::regex, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab",
         "(a+)+$", false},
        {"nor does notRegex hold for it", Position::notRegex, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "(a+)+$", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Rule::matches(c.position, c.subject, c.value), c.expected);
    }
}

TEST(RuleTest, RequestParts) {
    const struct {
        std::string_view name;
        Rule rule;
        const RequestHeadRecord* head;
        bool expected;
    } cases[] = {
        {"method equal post", rule(Part::method, Position::equal, "post"), &kPost, true},
        {"method notEqual post", rule(Part::method, Position::notEqual, "post"), &kPost, false},
        {"host is the first host header", rule(Part::host, Position::wildcard, "*.b.c"), &kPost, true},
        {"no host header: empty subject equals empty", rule(Part::host, Position::equal, ""), &kNoHost, true},
        {"no host header: notEqual x", rule(Part::host, Position::notEqual, "x"), &kNoHost, true},
        {"uri", rule(Part::uri, Position::prefix, "/API/"), &kPost, true},
        {"header block contains a line", rule(Part::requestHeader, Position::contain, "Accept: text"), &kPost, true},
        {"^ anchors at the first header only", rule(Part::requestHeader, Position::regex, "^Accept:"), &kPost, false},
        {"^ matches the first header", rule(Part::requestHeader, Position::regex, "^Host: a"), &kPost, true},
        {"lines joined by one LF, none at the end",
         rule(Part::requestHeader, Position::regex, "text/html\\nContent-Type: application/json$"), &kPost, true},
        {"status is false for a request", rule(Part::status, Position::notEqual, "x"), &kPost, false},
        {"bodies and notes never match", rule(Part::requestBody, Position::notContain, "x"), &kPost, false},
        {"response header is false for a request", rule(Part::responseHeader, Position::notEqual, "x"), &kPost,
         false},
        {"any: the method alone differs", rule(Part::any, Position::notEqual, "x"), &kPost, true},
        {"any: tries the uri", rule(Part::any, Position::contain, "items"), &kPost, true},
        {"any: nothing matches", rule(Part::any, Position::equal, "nothing"), &kPost, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.matches(*c.head), c.expected);
    }
}

TEST(RuleTest, ResponseParts) {
    const struct {
        std::string_view name;
        Rule rule;
        const RequestHeadRecord* request;
        const ResponseHeadRecord* response;
        bool expected;
    } cases[] = {
        {"status prefix", rule(Part::status, Position::prefix, "2"), &kPost, &kNoContent, true},
        {"any finds the status", rule(Part::any, Position::equal, "200"), &kPost, &kOK, true},
        {"response header block", rule(Part::responseHeader, Position::regex, "^Server: nginx\\nX-Cache: HIT$"),
         &kPost, &kNoContent, true},
        {"request parts still read the request", rule(Part::method, Position::equal, "POST"), &kPost, &kOK, true},
        {"no request: method is the empty text", rule(Part::method, Position::equal, ""), nullptr, &kOK, true},
        {"no request: uri notContain x", rule(Part::uri, Position::notContain, "x"), nullptr, &kOK, true},
        {"requestBody never matches", rule(Part::requestBody, Position::notContain, "x"), nullptr, &kOK, false},
        {"responseBody never matches", rule(Part::responseBody, Position::notContain, "x"), &kPost, &kOK, false},
        {"notes never match", rule(Part::notes, Position::notContain, "x"), &kPost, &kOK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.matches(c.request, *c.response), c.expected);
    }
}

TEST(RuleTest, ListNeedsEveryEnabledRuleAndIgnoresDisabledOnes) {
    Rule postOnly = rule(Part::method, Position::equal, "POST");
    Rule getOnly = rule(Part::method, Position::equal, "GET");
    EXPECT_TRUE(allEnabledRulesMatch({}, kPost));
    EXPECT_TRUE(allEnabledRulesMatch(std::vector{postOnly}, kPost));
    EXPECT_FALSE(allEnabledRulesMatch(std::vector{postOnly, getOnly}, kPost));
    getOnly.isEnabled = false;
    EXPECT_TRUE(allEnabledRulesMatch(std::vector{postOnly, getOnly}, kPost));
    postOnly.isEnabled = false;
    EXPECT_TRUE(allEnabledRulesMatch(std::vector{getOnly, postOnly}, kNoHost));
    // A disabled rule is still tested like any other when asked directly.
    EXPECT_TRUE(getOnly.matches(kNoHost));
    const Rule noContent = rule(Part::status, Position::equal, "204");
    EXPECT_TRUE(allEnabledRulesMatch(std::vector{noContent}, &kPost, kNoContent));
    EXPECT_FALSE(allEnabledRulesMatch(std::vector{noContent}, &kPost, kOK));
}

TEST(RuleTest, MatchablePartsAreEveryPartButAny) {
    const auto parts = Rule::matchableParts();
    ASSERT_EQ(parts.size(), foundation::EnumCases<Part>::cases.size() - 1);
    for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(parts[i], foundation::EnumCases<Part>::cases[i + 1].first);
}

TEST(RuleTest, CodingAsPayloadlessTaggedUnions) {
    const Rule post = expectRoundTrip<Rule>(fixture("rules.json", "methodEqual"));
    EXPECT_EQ(post.part, Part::method);
    const Rule header = expectRoundTrip<Rule>(fixture("rules.json", "headerNotRegex"));
    EXPECT_EQ(header.position, Position::notRegex);
    EXPECT_FALSE(header.isEnabled);
    const Rule app = foundation::decode<Rule>(fixture("rules.json", "fromTheApp"));
    EXPECT_EQ(app.value, "*.example.com");

    expectDecodingFailure<Rule>(R"({"isEnabled":true,"part":{"method":{}},"position":{"equal":{}}})",
                                {DecodingErrorKind::keyNotFound, {"value"}});
    expectDecodingFailure<Rule>(
        R"({"isEnabled":true,"part":{"socketMessage":{}},"position":{"equal":{}},"value":""})",
        {DecodingErrorKind::typeMismatch, {"part"}, foundation::invalidNumberOfKeysDescription});
    expectDecodingFailure<Rule>(R"({"isEnabled":true,"part":"method","position":{"equal":{}},"value":""})",
                                {DecodingErrorKind::typeMismatch, {"part"}});
}

}  // namespace
}  // namespace wirepath
