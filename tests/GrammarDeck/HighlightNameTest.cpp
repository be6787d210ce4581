#include "GrammarDeck/HighlightName.h"

#include <gtest/gtest.h>

namespace {

using tarn::HighlightName;

TEST(HighlightNameTest, ResolvesTheLongestKnownLeadingComponents) {
    struct Case {
        std::string_view capture;
        std::optional<HighlightName> expected;
    };
    const Case cases[] = {
        {"keyword", HighlightName::keyword},
        {"keyword.control.import", HighlightName::keyword},
        {"keyword..x", HighlightName::keyword},
        {".keyword", HighlightName::keyword},
        {"string.special.key", HighlightName::stringSpecialKey},
        {"string.special.url", HighlightName::string},
        {"operator", HighlightName::operator_},
        {"httpHeaderName", HighlightName::httpHeaderName},
        {"httpheadername", std::nullopt},
        {"Keyword", std::nullopt},
        {"label", std::nullopt},
        {"", std::nullopt},
        {"...", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capture);
        EXPECT_EQ(tarn::highlightName(c.capture), c.expected);
    }
}

TEST(HighlightNameTest, RawValuesAreTheCaptureNamesInOrder) {
    const std::string_view expected[] = {
        "comment",        "function",          "keyword",   "number",        "operator",      "variable",
        "property",       "punctuation",       "string",    "string.special.key", "httpMethod", "httpPathComponent",
        "httpHash",       "httpStatus",        "httpVersion", "httpQueryName", "httpQueryValue", "httpHeaderName",
        "httpHeaderValue", "tag",              "constant",  "attribute",
    };
    const auto& cases = foundation::EnumCases<HighlightName>::cases;
    ASSERT_EQ(cases.size(), std::size(expected));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(cases[i].first), i);
        EXPECT_EQ(tarn::rawValue(cases[i].first), expected[i]);
        EXPECT_EQ(tarn::highlightName(expected[i]), cases[i].first);
    }
}

}  // namespace
