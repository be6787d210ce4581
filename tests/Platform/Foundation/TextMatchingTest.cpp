#include "Platform/Foundation/TextMatching.h"

#include <gtest/gtest.h>

#include <string>

#include <unicode/locid.h>

namespace foundation {
namespace {

struct TextCase {
    std::string_view name;
    std::string_view text;
    std::string_view pattern;
    bool expected;
};

TEST(TextMatchingTest, WildcardCoversTheWholeTextOnWholeCharacters) {
    const TextCase cases[] = {
        {"? is one character", "abc", "a?c", true},
        {"? is not zero characters", "ac", "a?c", false},
        {"? is not two characters", "abbc", "a?c", false},
        {"star before a suffix", "a.b.c", "*.b.c", true},
        {"star needs the dot before b", "b.c", "*.b.c", false},
        {"case-sensitive text", "A.B.C", "*.b.c", false},
        {"case-sensitive pattern", "a.b.c", "*.B.c", false},
        {"star matches the empty text", "", "*", true},
        {"empty pattern matches the empty text", "", "", true},
        {"empty pattern matches nothing else", "a", "", false},
        {"whole text, not a prefix", "example.com.evil", "example.com", false},
        {"port is part of the text", "a.com:8080", "a.com", false},
        {"star after the host takes the port", "a.com:8080", "a.com*", true},
        {"star in the middle backtracks", "api.v2.example.com", "api*example.com", true},
        {"several stars", "abcbcd", "a*bc*d", true},
        {"brackets are literal", "[a]bc", "[a]*", true},
        {"regex syntax is literal", "a.c", "a[.]c", false},
        {"? counts characters, not bytes", "caf\u00e9", "caf?", true},
        {"? is the whole of a decomposed character", "cafe\u0301", "caf?", true},
        {"precomposed pattern, decomposed text", "cafe\u0301", "caf\u00e9", true},
        {"a letter is not its accented form", "cafe\u0301", "cafe*", false},
        {"diacritics count", "caf\u00e9", "cafe", false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchesWildcard(c.text, c.pattern), c.expected);
    }
}

// Backtracking to every star in turn would take exponential time here.
TEST(TextMatchingTest, WildcardFullOfStarsStaysLinear) {
    std::string pattern;
    for (int i = 0; i < 50; ++i) pattern += "*a";
    EXPECT_FALSE(matchesWildcard(std::string(5000, 'a'), pattern + "b"));
    EXPECT_FALSE(matchesWildcard(std::string(5000, 'a') + "\u00e9", pattern + "b"));
}

TEST(TextMatchingTest, RegexSearchesAnywhereWithoutOptions) {
    const TextCase cases[] = {
        {"found inside", "abc", "b", true},
        {"^ anchors at the start", "abc", "^b", false},
        {"case-sensitive", "abc", "ABC", false},
        {"^ does not match after an inner line break", "Host: a\nAccept: b", "^Accept:", false},
        {"$ does not match before an inner line break", "a\nb", "a$", false},
        {". does not cross a line break", "a\nb", "a.b", false},
        {"ICU syntax", "GET /v2/items", "\\bv\\d+\\b", true},
        {"the empty text", "", "^$", true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchesRegex(c.text, c.pattern), c.expected);
    }
    EXPECT_EQ(searchRegex("abc", "("), RegexSearch::invalidPattern);
    EXPECT_EQ(searchRegex("abc", "x"), RegexSearch::noMatch);
}

// Without the time limit this search would outlast the machine; having given up, it is neither a match nor a miss.
TEST(TextMatchingTest, RunawayRegexGivesUpAsNeitherMatchNorMiss) {
    const std::string text = std::string(64, 'a') + "b";
    EXPECT_EQ(searchRegex(text, "(a+)+$"), RegexSearch::timedOut);
    EXPECT_FALSE(matchesRegex(text, "(a+)+$"));
    EXPECT_FALSE(missesRegex(text, "(a+)+$"));
    EXPECT_TRUE(missesRegex(text, "("));
    EXPECT_FALSE(replacingRegexMatches(text, "(a+)+$", "x"));
}

TEST(TextMatchingTest, RegexReplacementUsesTemplates) {
    EXPECT_EQ(replacingRegexMatches("id=12&id=345", "id=(\\d+)", "n=$1"), "n=12&n=345");
    EXPECT_FALSE(replacingRegexMatches("abc", "(", "x"));
}

// The time limit grows with the text: an ordinary replacement over a large body is not cut short.
TEST(TextMatchingTest, OrdinaryReplacementOverALargeBodyCompletes) {
    std::string body;
    for (int i = 0; i < 100000; ++i) body += "{\"name\":\"item\",\"n\":12345},";
    const auto replaced = replacingRegexMatches(body, "\"n\":\\s*(\\d+)", "\"n\":\"$1\"");
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), body.size() + 200000);
    const auto sparse = replacingRegexMatches(body + "tail-7", "[a-z]+-(\\d)$", "<$1>");
    ASSERT_TRUE(sparse);
    EXPECT_TRUE(sparse->ends_with("<7>"));
}

TEST(TextMatchingTest, CaseInsensitiveSearchesOnWholeCharacters) {
    EXPECT_TRUE(hasCaseInsensitivePrefix("http/1.1", "HTTP"));
    EXPECT_FALSE(hasCaseInsensitivePrefix("xhttp", "http"));
    EXPECT_TRUE(hasCaseInsensitiveSuffix("Content-Type", "TYPE"));
    EXPECT_FALSE(hasCaseInsensitiveSuffix("a.com.x", ".com"));
    EXPECT_TRUE(hasCaseInsensitivePrefix("\u00c9cole", "e\u0301"));
    EXPECT_FALSE(hasCaseInsensitivePrefix("caf\u00e9", "CAFE"));
    EXPECT_FALSE(hasCaseInsensitivePrefix("cafe\u0301", "CAFE"));
    // A suffix that begins on the accent of a letter is not one.
    EXPECT_FALSE(hasCaseInsensitiveSuffix("cafe\u0301", "\u0301"));
    EXPECT_TRUE(containsCaseInsensitive("un \u00e9t\u00e9 chaud", "\u00c9T\u00c9"));
    EXPECT_FALSE(containsCaseInsensitive("caf\u00e9", "e"));
    EXPECT_TRUE(containsCaseInsensitive("caf\u00e9 e", "e"));
    // A Hangul syllable decomposes into jamo; the first two of three are not the syllable they begin.
    EXPECT_FALSE(containsCaseInsensitive("\uac01", "\uac00"));
    EXPECT_FALSE(hasCaseInsensitivePrefix("abc", ""));
    EXPECT_FALSE(hasCaseInsensitiveSuffix("abc", ""));
    EXPECT_FALSE(containsCaseInsensitive("abc", ""));
}

// Containment follows the current locale's case rules; the affixes and equality follow none.
TEST(TextMatchingTest, ContainmentFoldsCaseByTheCurrentLocale) {
    const icu::Locale before = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const bool turkishDotless = containsCaseInsensitive("KIRMIZI", "\u0131rm");
    const bool turkishDotted = containsCaseInsensitive("\u0130stanbul", "ist");
    const bool turkishLatin = containsCaseInsensitive("KIRMIZI", "irm");
    const bool prefixWithoutLocale = hasCaseInsensitivePrefix("KIRMIZI", "kir");
    icu::Locale::setDefault(before, status);
    EXPECT_TRUE(turkishDotless);
    EXPECT_TRUE(turkishDotted);
    EXPECT_FALSE(turkishLatin);
    EXPECT_TRUE(prefixWithoutLocale);
    EXPECT_TRUE(containsCaseInsensitive("KIRMIZI", "irm"));
    EXPECT_FALSE(containsCaseInsensitive("KIRMIZI", "\u0131rm"));
}

TEST(TextMatchingTest, EqualityLowerCasesWithoutFolding) {
    EXPECT_TRUE(equalsLowercased("GET", "get"));
    EXPECT_TRUE(equalsLowercased("", ""));
    EXPECT_FALSE(equalsLowercased("a", ""));
    EXPECT_TRUE(equalsLowercased("POST \u00c4", "post a\u0308"));
    EXPECT_TRUE(equalsLowercased("STRASSE", "strasse"));
    EXPECT_FALSE(equalsLowercased("STRASSE", "Stra\u00dfe"));
}

}  // namespace
}  // namespace foundation
