#include "wirepath/TextMatching.h"

#include <gtest/gtest.h>

#include <string>

namespace wirepath {
namespace {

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
