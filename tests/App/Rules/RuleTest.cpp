#include "App/Rules/Rule.h"

#include <gtest/gtest.h>

#include <map>

#include "Platform/Foundation/PropertyList.h"

using foundation::Object;
using foundation::Value;
using tarn::Rule;
using P = Rule::Position;

namespace {

Rule rule(std::string value, Rule::Part part = Rule::Part::any, P position = P::contain) {
    return Rule{foundation::UUID(), true, part, position, std::move(value)};
}

TEST(RuleTest, TextTestsPerPosition) {
    struct Case {
        const char* name;
        P position;
        const char* value;
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"equal ignores case", P::equal, "GET", "get", true},
        {"equal, empty value, empty text", P::equal, "", "", true},
        {"equal, empty value", P::equal, "", "a", false},
        {"equal, full lower-case mapping", P::equal, "STRASSE", "strasse", true},
        {"equal, canonically equivalent", P::equal, "caf\u00e9", "cafe\u0301", true},
        {"notEqual", P::notEqual, "GET", "POST", true},
        {"prefix ignores case", P::prefix, "ab", "ABC", true},
        {"prefix is anchored", P::prefix, "bc", "abc", false},
        {"suffix ignores case", P::suffix, "BC", "abc", true},
        {"suffix is anchored", P::suffix, "ab", "abc", false},
        {"contain ignores case", P::contain, "B", "abc", true},
        {"contain, non-ASCII", P::contain, "\u00c9T\u00c9", "un \u00e9t\u00e9 chaud", true},
        {"contain does not ignore accents", P::contain, "e", "caf\u00e9", false},
        {"contain finds a later whole match", P::contain, "e", "caf\u00e9 e", true},
        {"prefix ends on a whole character", P::prefix, "cafe", "caf\u00e9", false},
        {"prefix, empty value", P::prefix, "", "abc", false},
        {"suffix, empty value", P::suffix, "", "abc", false},
        {"contain, empty value", P::contain, "", "abc", false},
        {"notContain, empty value", P::notContain, "", "abc", true},
        {"wildcard covers the whole text", P::wildcard, "b", "abc", false},
        {"wildcard star", P::wildcard, "*b*", "abc", true},
        {"wildcard question mark", P::wildcard, "a?c", "abc", true},
        {"wildcard question mark is one character", P::wildcard, "a?c", "ac", false},
        {"wildcard one character beyond ASCII", P::wildcard, "caf?", "caf\u00e9", true},
        {"wildcard is case-sensitive", P::wildcard, "A*", "abc", false},
        {"wildcard brackets are literal", P::wildcard, "[a]*", "[a]bc", true},
        {"wildcard star backtracks", P::wildcard, "*.test", "a.b.test", true},
        {"notWildcard", P::notWildcard, "A*", "abc", true},
        {"regex is unanchored", P::regex, "b", "abc", true},
        {"regex is case-sensitive", P::regex, "B", "abc", false},
        {"regex dollar is the end of the whole text", P::regex, "a$", "a\nb", false},
        {"regex, invalid pattern", P::regex, "(", "abc", false},
        {"notRegex, invalid pattern", P::notRegex, "(", "abc", true},
        {"notRegex, no match", P::notRegex, "z", "abc", true},
        {"notRegex, match", P::notRegex, "a", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rule(c.value).matches(c.text, c.position), c.expected);
    }
}

TEST(RuleTest, SubjectContract) {
    // An HTTP-like subject without a socket message; a missing response part reads as the empty text.
    const std::map<Rule::Part, std::string> texts{
        {Rule::Part::method, "GET"}, {Rule::Part::host, "example.test"}, {Rule::Part::uri, "/x"},
        {Rule::Part::responseBody, ""}, {Rule::Part::notes, ""},
    };
    auto textOf = [&](Rule::Part part) -> std::optional<std::string> {
        if (auto it = texts.find(part); it != texts.end()) return it->second;
        return std::nullopt;
    };
    struct Case {
        const char* name;
        Rule rule;
        bool expected;
    };
    const Case cases[] = {
        {"any finds the host", rule("EXAMPLE"), true},
        {"any finds nothing", rule("zzz"), false},
        {"any, notContain holds on an empty part", rule("x", Rule::Part::any, P::notContain), true},
        {"missing part, negative position", rule("x", Rule::Part::socketMessage, P::notContain), false},
        {"missing part, notEqual", rule("200", Rule::Part::status, P::notEqual), false},
        {"own part", rule("get", Rule::Part::method, P::equal), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rule.matches(c.rule.part, textOf), c.expected);
    }
    EXPECT_TRUE(tarn::matchesAll({}, textOf));
    EXPECT_FALSE(tarn::matchesAll({rule("get", Rule::Part::method, P::equal), rule("zzz")}, textOf));
}

TEST(RuleTest, EncodesEveryKeyInTaggedUnionForm) {
    Rule r = rule("example", Rule::Part::host, P::contain);
    r.isEnabled = false;
    const Value encoded = foundation::encode(r);
    const Object& object = *encoded.get<Object>();
    std::vector<std::string> keys;
    for (const auto& m : object) keys.push_back(m.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"uuid", "isEnabled", "part", "position", "value"}));
    EXPECT_EQ(*object.find("uuid"), Value(r.uuid.uuidString()));
    EXPECT_EQ(*object.find("isEnabled"), Value(false));
    EXPECT_EQ(*object.find("part"), Value(Object{{"host", Object{}}}));
    EXPECT_EQ(*object.find("position"), Value(Object{{"contain", Object{}}}));

    const Rule back = foundation::decode<Rule>(foundation::parsePropertyList(foundation::toBinaryPropertyList(encoded)));
    EXPECT_EQ(back.uuid, r.uuid);
    EXPECT_EQ(back.isEnabled, false);
    EXPECT_EQ(back.part, Rule::Part::host);
    EXPECT_EQ(back.position, P::contain);
    EXPECT_EQ(back.value, "example");
}

TEST(RuleTest, DecodingFallsBackPerKey) {
    const Value part = Object{{"uri", Object{}}};
    const Object complete{{"uuid", "0F3E5F43-8F6A-4C1B-9B0E-5D6A2C1E7A10"}, {"isEnabled", false}, {"part", part},
                          {"position", Object{{"regex", Object{}}}}, {"value", "v"}};
    auto without = [&](std::string_view key) {
        Object o = complete;
        o.erase(key);
        return Value(o);
    };
    auto with = [&](std::string_view key, Value v) {
        Object o = complete;
        o.set(std::string(key), std::move(v));
        return Value(o);
    };

    const Rule a = foundation::decode<Rule>(without("uuid"));
    const Rule b = foundation::decode<Rule>(without("uuid"));
    EXPECT_NE(a.uuid, b.uuid);  // a new identity on every decode
    EXPECT_TRUE(foundation::decode<Rule>(without("isEnabled")).isEnabled);
    EXPECT_TRUE(foundation::decode<Rule>(with("isEnabled", "yes")).isEnabled);
    EXPECT_EQ(foundation::decode<Rule>(without("position")).position, P::contain);
    EXPECT_EQ(foundation::decode<Rule>(with("position", Object{{"regex", Object{}}, {"prefix", Object{}}})).position,
              P::contain);
    EXPECT_EQ(foundation::decode<Rule>(with("position", Object{{"suffix", Object{}}, {"stray", 1}})).position,
              P::suffix);
    EXPECT_THROW(foundation::decode<Rule>(without("part")), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<Rule>(without("value")), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<Rule>(with("part", "uri")), foundation::DecodingError);
    EXPECT_THROW(foundation::decode<Rule>(with("part", Object{{"uri", 1}})), foundation::DecodingError);
    try {
        foundation::decode<Rule>(with("part", Object{{"nope", Object{}}}));
        FAIL();
    } catch (const foundation::DecodingError& e) {
        EXPECT_EQ(e.description(), "Invalid number of keys found, expected one.");
    }
}

TEST(RuleTest, IdentityIsTheUUID) {
    Rule a = rule("a");
    Rule b = a;
    b.value = "b";
    b.part = Rule::Part::host;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Rule>{}(a), std::hash<Rule>{}(b));
    EXPECT_NE(a, rule("a"));

    EXPECT_EQ(Rule::emptyRule().uuid, Rule::emptyRule().uuid);
    EXPECT_FALSE(Rule::emptyRule().isEnabled);
    EXPECT_EQ(Rule::emptyRule().part, Rule::Part::any);
    EXPECT_EQ(Rule::emptyRule().position, P::contain);
    EXPECT_EQ(Rule::matchableParts.front(), Rule::Part::method);
    EXPECT_EQ(Rule::matchableParts.back(), Rule::Part::notes);
}

}  // namespace
