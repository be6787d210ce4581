#include "MessageEditRules.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

TEST(MessageEditRulesTest, HeaderEditsRemoveOrLeaveOneFieldAtTheEnd) {
    HttpHeaders headers{{"X-Test", "1"}, {"Host", "a"}, {"x-test", "2"}, {"Accept", "*/*"}};
    applyHeaderEdits(std::vector<Header>{{"x-TEST", ""}}, headers);
    EXPECT_EQ(headers, (HttpHeaders{{"Host", "a"}, {"Accept", "*/*"}}));

    applyHeaderEdits(std::vector<Header>{{"host", "b"}, {"X-New", "1"}, {"x-new", "2"}}, headers);
    EXPECT_EQ(headers, (HttpHeaders{{"Accept", "*/*"}, {"host", "b"}, {"x-new", "2"}}));
}

TEST(MessageEditRulesTest, HeaderEditsWithLineBreaksNeverApply) {
    HttpHeaders headers{{"Host", "a"}};
    applyHeaderEdits(std::vector<Header>{{"X-A", "1\r\nX-Injected: 1"}, {"X-B\n", "1"}, {"Host", "\r"}}, headers);
    EXPECT_EQ(headers, (HttpHeaders{{"Host", "a"}}));
}

TEST(MessageEditRulesTest, BodiesAreHeldOnlyWithoutCodingAndWithinTheLimit) {
    struct Case {
        const char* name;
        HttpHeaders headers;
        bool held;
    };
    const Case cases[] = {
        {"no length", {}, true},
        {"empty length", {{"Content-Length", ""}}, true},
        {"at the limit", {{"Content-Length", "5000000"}}, true},
        {"past the limit", {{"Content-Length", "5000001"}}, false},
        {"signed", {{"content-length", "+5000001"}}, false},
        {"not a number", {{"Content-Length", "12ab"}}, true},
        {"identity coding", {{"Content-Encoding", "identity"}}, false},
        {"chunked", {{"Transfer-Encoding", "chunked"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isReplaceableBody(c.headers), c.held);
    }
}

TEST(MessageEditRulesTest, HeldBodyDeclaresTheLengthOfWhatGoesOut) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<Rewrite::Replace> replaces;
        std::string sent;
        std::string length;
    };
    const Case cases[] = {
        {"replaced", "id=42", {{"/(\\d+)/", "[$1]"}}, "id=[42]", "7"},
        {"replaced to nothing", "gone", {{"gone", ""}}, "", "0"},
        {"not UTF-8", std::string("a\xff\xfe" "a", 4), {{"a", "b"}}, std::string("a\xff\xfe" "a", 4), "4"},
        {"timed-out expression", std::string(40, 'a') + "!", {{"/(a+)+$/", "x"}}, std::string(40, 'a') + "!", "41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpHeaders headers{{"Transfer-Encoding", "chunked"}, {"Content-Length", "99"}, {"Host", "a"}};
        ByteBuffer sent = rewriteHeldBody(ByteBuffer::copyOf(c.body), c.replaces, headers);
        EXPECT_EQ(sent.toString(), c.sent);
        EXPECT_EQ(headers, (HttpHeaders{{"Host", "a"}, {"content-length", c.length}}));
    }
}

TEST(MessageEditRulesTest, CustomBodyDropsCodingsAndDeclaresItsLengthEvenWhenEmpty) {
    HttpHeaders headers{{"Content-Encoding", "gzip"}, {"Transfer-Encoding", "chunked"}, {"Content-Length", "3"}};
    frameCustomBody({}, headers);
    EXPECT_EQ(headers, (HttpHeaders{{"content-length", "0"}}));
    EXPECT_TRUE(customBodyBuffer({}).empty());
    EXPECT_EQ(customBodyBuffer({'h', 'i'}).toString(), "hi");
}

}  // namespace
}  // namespace wirepath
