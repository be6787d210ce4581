#include "net/http/HttpRequestEncoder.h"

#include <gtest/gtest.h>

#include "net/http/HttpError.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

TEST(HttpRequestEncoderTest, ChunksOnlyBodiesWithoutFramingOfMethodsThatCarryOne) {
    struct Case {
        std::string_view name;
        RequestHead head;
        std::string_view wire;
    };
    const Case cases[] = {
        {"POST without length", {"POST", "/p", {1, 1}, {{"Host", "h"}}},
         "POST /p HTTP/1.1\r\nHost: h\r\ntransfer-encoding: chunked\r\n\r\n2\r\nhi\r\n0\r\n\r\n"},
        {"POST with length", {"POST", "/p", {1, 1}, {{"Content-Length", "2"}}}, "POST /p HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi"},
        {"GET", {"GET", "http://h/x?y", {1, 1}, {}}, "GET http://h/x?y HTTP/1.1\r\n\r\nhi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel ch{std::make_shared<HttpRequestEncoder>()};
        ch.writeOutbound(c.head);
        ch.writeOutbound(ByteBuffer::copyOf("hi"));
        ch.writeOutbound(RequestEnd{});
        EXPECT_EQ(ch.readOutboundBytes(), c.wire);
    }
}

TEST(HttpRequestEncoderTest, RefusesALineBreakInTheTarget) {
    TestChannel ch{std::make_shared<HttpRequestEncoder>()};
    auto written = ch.writeOutbound(RequestHead{"GET", "/a HTTP/1.1\r\nHost: evil\r\n\r\nGET /b", {1, 1}, {}});
    EXPECT_TRUE(errorIs(written.waitResult().error(), HttpErrc::invalidCharacterInHead));
    EXPECT_EQ(ch.readOutboundBytes(), "");
}

}  // namespace
}  // namespace wirepath
