#include "wirepath/TextMatching.h"

#include <gtest/gtest.h>

#include <string>

namespace wirepath {
namespace {

struct TextCase {
    std::string_view name;
    std::string_view text;
    std::string_view pattern;
    bool expected;
};

TEST(TextMatchingTest, WildcardCoversTheWholeTextCaseSensitively) {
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
        {"? counts characters, not bytes", "caf\u00e9", "caf?", true},
        {"regex syntax is literal", "a.c", "a[.]c", false},
        {"several stars", "abcbcd", "a*bc*d", true},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchesWildcard(c.text, c.pattern), c.expected);
    }
}

TEST(TextMatchingTest, WildcardStaysFastOnPatternsThatDefeatNaiveBacktracking) {
    const std::string text(5000, 'a');
    EXPECT_FALSE(matchesWildcard(text, "*a*a*a*a*a*a*a*a*a*a*b"));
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
        {"invalid pattern", "(", "(", false},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(matchesRegex(c.text, c.pattern), c.expected);
    }
    EXPECT_EQ(searchRegex("abc", "("), RegexSearch::invalidPattern);
    EXPECT_EQ(searchRegex("abc", "x"), RegexSearch::noMatch);
}

// Without the time limit this search would take longer than the universe has left.
TEST(TextMatchingTest, CatastrophicPatternRunsOutOfTimeAndCountsAsNoMatch) {
    const std::string text = std::string(64, 'a') + "b";
    EXPECT_EQ(searchRegex(text, "(a+)+$"), RegexSearch::noMatch);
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

TEST(TextMatchingTest, CaseInsensitiveAffixes) {
    EXPECT_TRUE(hasCaseInsensitivePrefix("http/1.1", "HTTP"));
    EXPECT_FALSE(hasCaseInsensitivePrefix("http/1.1", ""));
    EXPECT_FALSE(hasCaseInsensitivePrefix("xhttp", "http"));
    EXPECT_TRUE(hasCaseInsensitiveSuffix("a.com", ".COM"));
    EXPECT_FALSE(hasCaseInsensitiveSuffix("a.com", ""));
    EXPECT_FALSE(hasCaseInsensitiveSuffix("a.com.x", ".com"));
    // Canonically equivalent forms: precomposed e-acute and e followed by a combining acute accent.
    EXPECT_TRUE(hasCaseInsensitivePrefix("\u00c9cole", "e\u0301"));
    EXPECT_TRUE(containsCaseInsensitive("text/HTML", "html"));
    EXPECT_FALSE(containsCaseInsensitive("text/html", ""));
    EXPECT_EQ(lowercased("POST \u00c4"), "post \u00e4");
}

TEST(TextMatchingTest, Localhost) {
    const struct {
        std::string_view host;
        bool expected;
    } cases[] = {
        {" localhost\n", true},       {"127.0.0.1", true},       {"127.1.2.3", true},
        {"127.0.0.1.", true},         {"127.x.y.z", true},       {"127.0.1", false},
        {"127.1", false},             {"::1", true},             {"[::1]", true},
        {"0:0:0:0:0:0:0:1", true},    {"0.0.0.0", true},         {"Localhost", false},
        {"LOCALHOST", false},         {"localhost.localdomain", false},
        {"[0:0:0:0:0:0:0:1]", false}, {"128.0.0.1", false},      {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(isLocalhost(c.host), c.expected);
    }
}

TEST(TextMatchingTest, AddressLiterals) {
    EXPECT_TRUE(isIPv4Literal("10.0.0.1"));
    EXPECT_FALSE(isIPv4Literal("10.1"));
    EXPECT_FALSE(isIPv4Literal("a.b.c"));
    EXPECT_FALSE(isIPv4Literal("::1"));
    EXPECT_TRUE(isIPv6Literal("::1"));
    EXPECT_TRUE(isIPv6Literal("fe80::1"));
    EXPECT_FALSE(isIPv6Literal("[::1]"));
    EXPECT_FALSE(isIPv6Literal("fe80::1%eth0"));
    EXPECT_FALSE(isIPv4Literal(std::string_view("10.0.0.1\0.evil", 14)));
}

TEST(TextMatchingTest, FirstLineBreakPrefersAnyCRLF) {
    const std::uint8_t mixed[] = {'a', 10, 'b', 13, 10};
    EXPECT_EQ(firstLineBreakRange(mixed), (ByteRange{3, 2}));
    const std::uint8_t bareLF[] = {'a', 'b', 10, 'c', 10};
    EXPECT_EQ(firstLineBreakRange(bareLF), (ByteRange{2, 1}));
    const std::uint8_t none[] = {'a', 13, 'b'};
    EXPECT_FALSE(firstLineBreakRange(none));
    EXPECT_FALSE(firstLineBreakRange({}));
}

TEST(TextMatchingTest, SplitDropsEmptyPieces) {
    EXPECT_EQ(splitNonEmpty("a..b.", '.'), (std::vector<std::string_view>{"a", "b"}));
    EXPECT_EQ(splitNonEmpty(" GET  / HTTP/1.1", ' '), (std::vector<std::string_view>{"GET", "/", "HTTP/1.1"}));
    EXPECT_TRUE(splitNonEmpty("", ';').empty());
}

TEST(TextMatchingTest, DecodingRepairsIllFormedUTF8) {
    const std::uint8_t bytes[] = {0x61, 0xFF, 0x62};
    EXPECT_EQ(decodingUTF8(bytes), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace wirepath
