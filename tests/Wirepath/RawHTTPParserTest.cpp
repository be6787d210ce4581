#include "RawHTTPParser.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

std::optional<RequestHead> parse(std::string_view text) {
    return RawHTTPParser::parse(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(RawHTTPParserTest, ReadsStartLinesLeniently) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<RequestHead> head;
    };
    const Case cases[] = {
        {"plain", "GET /a HTTP/1.1\r\n\r\n", RequestHead{"GET", "/a", {1, 1}, {}}},
        {"runs of spaces", "  PURGE   /a  HTTP/1.0 \r\n", RequestHead{"PURGE", "/a", {1, 0}, {}}},
        {"any word before the slash", "get /a XYZ/2.0\r\n", RequestHead{"get", "/a", {2, 0}, {}}},
        {"signed numbers", "GET / HTTP/+1.-0\r\n", RequestHead{"GET", "/", {1, 0}, {}}},
        {"space inside the URI", "GET /a b HTTP/1.1\r\n", std::nullopt},
        {"one version number", "GET / HTTP/1\r\n", std::nullopt},
        {"three version numbers", "GET / HTTP/1.1.1\r\n", std::nullopt},
        {"version out of range", "GET / HTTP/70000.1\r\n", std::nullopt},
        {"negative version", "GET / HTTP/-1.1\r\n", std::nullopt},
        {"no line break", "GET / HTTP/1.1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse(c.text), c.head);
    }
}

TEST(RawHTTPParserTest, ReadsHeaderLinesUntilOneHasNoColon) {
    auto head = parse("POST /u HTTP/1.1\r\nHost:a\r\n \tX-A :\t b:c \r\nX-B: \xc2\xa0" "d\r\nno colon\r\nX-C: e\r\n\r\nbody");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->headers, (HttpHeaders{{"Host", "a"}, {"X-A", "b:c"}, {"X-B", "d"}}));
}

TEST(RawHTTPParserTest, LoneLineFeedsCountOnlyWhenNoCRLFFollowsAnywhere) {
    auto bare = parse("GET / HTTP/1.1\nHost: a\n\n");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->headers, (HttpHeaders{{"Host", "a"}}));
    EXPECT_FALSE(parse("GET / HTTP/1.1\nHost: a\n\nbody line\r\n"));
}

TEST(RawHTTPParserTest, RepairsInvalidUTF8) {
    auto head = parse("GET /\xff HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->uri, "/\xef\xbf\xbd");
}

}  // namespace
}  // namespace wirepath
