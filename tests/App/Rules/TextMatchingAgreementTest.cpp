// One user text, pattern or regular expression must select the same traffic wherever it is applied: the history
// filter, a filter rule, and the engine's rules (which the app hands to the tunnel). Each case below goes through
// all three, as a rule on the request URI, and every one must give the same answer. No case here has a different
// rule for one of them; where one is added that has, its row names it and gives that user its own answer.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "App/Model/Entry-inl.h"
#include "App/Rules/Filter.h"
#include "App/Rules/Rule.h"
#include "wirepath/MessageHeads.h"
#include "wirepath/Rule.h"

namespace {

using P = tarn::Rule::Position;

struct Case {
    std::string_view name;
    std::string_view text;
    P position;
    std::string_view value;
    bool expected;
};

// The history filter: an entry whose request has the text as its URI, shown or not by a filter holding the rule.
bool throughFilter(const Case& c) {
    tarn::Entry entry;
    entry.transaction.request = {std::string(c.text), "GET", tarn::HTTP::Version::http11, {{"Host", "a.test"}}, {}, {}};
    entry.transaction.target = {"a.test", 80, false};
    tarn::Filter filter = tarn::Filter::defaultFilter();
    filter.isRulesEnabled = true;
    filter.rules = {tarn::Rule{foundation::UUID(), true, tarn::Rule::Part::uri, c.position, std::string(c.value)}};
    const tarn::Entry entries[] = {entry};
    return tarn::filtered(std::span<const tarn::Entry>(entries), filter).size() == 1;
}

bool throughRule(const Case& c) {
    const tarn::Rule rule{foundation::UUID(), true, tarn::Rule::Part::uri, c.position, std::string(c.value)};
    return rule.matches(c.text, rule.position);
}

// The engine: the same rule as the tunnel decodes it, tested on a request head.
bool throughEngine(const Case& c) {
    const auto position = static_cast<wirepath::Rule::Position>(static_cast<int>(c.position));
    const wirepath::Rule rule{true, wirepath::Rule::Part::uri, position, std::string(c.value)};
    const wirepath::RequestHeadRecord head{.method = "GET", .uri = std::string(c.text), .headers = {{"Host", "a.test"}}};
    return rule.matches(head);
}

const std::string kRunawayText = std::string(40, 'a') + "!";
constexpr std::string_view kRunawayPattern = "^(a+)+$";

TEST(TextMatchingAgreementTest, FilterRuleAndEngineGiveTheSameAnswers) {
    // The positions are declared in the same order in the app and the engine.
    static_assert(static_cast<int>(P::notRegex) == static_cast<int>(wirepath::Rule::Position::notRegex));
    const Case cases[] = {
        // An accented letter written as one character (precomposed) or as a letter and a combining accent.
        {"equal, precomposed text, decomposed value", "/caf\u00e9", P::equal, "/CAFE\u0301", true},
        {"equal, decomposed text, precomposed value", "/cafe\u0301", P::equal, "/CAF\u00c9", true},
        {"prefix, decomposed value", "/caf\u00e9/menu", P::prefix, "/cafe\u0301", true},
        {"prefix stops on a whole character", "/cafe\u0301", P::prefix, "/cafe", false},
        {"suffix, precomposed value", "/cafe\u0301", P::suffix, "\u00c9", true},
        {"contain, precomposed in decomposed", "/un e\u0301te\u0301", P::contain, "\u00c9T\u00c9", true},
        {"contain, the letter without its accent", "/caf\u00e9", P::contain, "e", false},
        {"notContain, the letter without its accent", "/cafe\u0301", P::notContain, "e", true},
        {"wildcard ? is a whole decomposed character", "/cafe\u0301", P::wildcard, "/caf?", true},
        {"wildcard, precomposed pattern", "/cafe\u0301", P::wildcard, "/caf\u00e9", true},
        {"wildcard star cannot take an accent alone", "/cafe\u0301", P::wildcard, "/cafe*", false},
        {"regex compares code points as written", "/cafe\u0301", P::regex, "caf\u00e9", false},
        // Letter case: equal lower-cases, the searches fold ("ß" folds to "ss" but lower-cases to itself).
        {"equal, STRASSE and Straße", "/Stra\u00dfe", P::equal, "/STRASSE", false},
        {"notEqual, STRASSE and Straße", "/Stra\u00dfe", P::notEqual, "/STRASSE", true},
        {"equal, STRASSE and strasse", "/strasse", P::equal, "/STRASSE", true},
        {"prefix, STRASSE of Straße", "/Stra\u00dfe/1", P::prefix, "/STRASSE", true},
        {"suffix, STRASSE of Straße", "/die-Stra\u00dfe", P::suffix, "STRASSE", true},
        {"contain, STRASSE in Straße", "/die-Stra\u00dfe-1", P::contain, "STRASSE", true},
        {"wildcard, STRASSE and Straße", "/Stra\u00dfe", P::wildcard, "/STRASSE", false},
        {"regex, STRASSE and Straße", "/Stra\u00dfe", P::regex, "STRASSE", false},
        // Wildcards cover the whole text, case-sensitively.
        {"wildcard star", "/a/b.json", P::wildcard, "/*.json", true},
        {"wildcard is the whole text", "/a/b.json", P::wildcard, "*.js", false},
        {"wildcard is case-sensitive", "/a/b.json", P::wildcard, "/A/*", false},
        {"wildcard ? is one character", "/ab", P::wildcard, "/a?b", false},
        {"notWildcard", "/a/b.json", P::notWildcard, "/A/*", true},
        // Regular expressions search anywhere, case-sensitively.
        {"regex finds inside", "/items/42", P::regex, "\\d+", true},
        {"regex anchored", "/items/42", P::regex, "^\\d+", false},
        {"notRegex, no match", "/items/42", P::notRegex, "[a-z]{6}", true},
        {"notRegex, a match", "/items/42", P::notRegex, "items", false},
        // A pattern that does not compile matches nothing, so it is missed everywhere.
        {"regex, uncompilable", "/items(", P::regex, "(", false},
        {"notRegex, uncompilable", "/items(", P::notRegex, "(", true},
        // A search that runs out of time gives no answer about the text: neither position holds.
        {"regex, timed out", kRunawayText, P::regex, kRunawayPattern, false},
        {"notRegex, timed out", kRunawayText, P::notRegex, kRunawayPattern, false},
        // Empty values.
        {"prefix, empty value", "/a", P::prefix, "", false},
        {"notContain, empty value", "/a", P::notContain, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(throughFilter(c), c.expected) << "filter";
        EXPECT_EQ(throughRule(c), c.expected) << "rule";
        EXPECT_EQ(throughEngine(c), c.expected) << "engine";
    }
}

}  // namespace
