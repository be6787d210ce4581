#include "net/http/HttpResponseEncoder.h"

#include <gtest/gtest.h>

#include "net/http/HttpError.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

TEST(HttpResponseEncoderTest, AppliesTheFramingOfEachVersion) {
    struct Case {
        std::string_view name;
        ResponseHead head;
        std::string_view wire;
    };
    const Case cases[] = {
        {"1.1 without length is chunked", {{1, 1}, 200, "OK", {{"Server", "t"}}},
         "HTTP/1.1 200 OK\r\nServer: t\r\ntransfer-encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n"},
        {"1.1 with length is raw", {{1, 1}, 200, "Fine", {{"Content-Length", "4"}}},
         "HTTP/1.1 200 Fine\r\nContent-Length: 4\r\n\r\nbody"},
        {"1.0 adds nothing and the end writes nothing", {{1, 0}, 200, "OK", {}}, "HTTP/1.0 200 OK\r\n\r\nbody"},
        {"304 never gets chunked", {{1, 1}, 304, "Not Modified", {}}, "HTTP/1.1 304 Not Modified\r\n\r\n"},
        {"an empty reason stays empty", {{1, 0}, 200, "", {}}, "HTTP/1.0 200 \r\n\r\nbody"},
        {"the origin's own reason goes on", {{1, 0}, 404, "Site Not Found", {}}, "HTTP/1.0 404 Site Not Found\r\n\r\nbody"},
        {"a reason unsafe on the wire gives way to the standard one", {{1, 0}, 404, "Not\x01Here", {}},
         "HTTP/1.0 404 Not Found\r\n\r\nbody"},
        {"a line break in the reason injects nothing", {{1, 0}, 200, "OK\r\nInjected: 1", {}}, "HTTP/1.0 200 OK\r\n\r\nbody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestChannel ch{std::make_shared<HttpResponseEncoder>()};
        ch.writeOutbound(c.head);
        if (c.head.status != 304) ch.writeOutbound(ByteBuffer::copyOf("body"));
        ch.writeOutbound(ResponseEnd{});
        EXPECT_EQ(ch.readOutboundBytes(), c.wire);
    }
}

TEST(HttpResponseEncoderTest, ChunkedTrailersAreWrittenAfterTheLastChunk) {
    TestChannel ch{std::make_shared<HttpResponseEncoder>()};
    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {{"Transfer-Encoding", "chunked"}}});
    ch.writeOutbound(ResponseEnd{HttpHeaders{{"X-Checksum", "1"}}});
    EXPECT_EQ(ch.readOutboundBytes(), "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nX-Checksum: 1\r\n\r\n");
}

TEST(HttpResponseEncoderTest, RefusesLineBreaksInsideHeaderFieldsAndWritesNothingOfTheHead) {
    const ResponseHead heads[] = {
        {{1, 1}, 200, "OK", {{"X-A", "v\r\nInjected: 1"}}},
        {{1, 1}, 200, "OK", {{"X-A\n", "v"}}},
    };
    for (const auto& head : heads) {
        TestChannel ch{std::make_shared<HttpResponseEncoder>()};
        auto written = ch.writeOutbound(head);
        EXPECT_TRUE(errorIs(written.waitResult().error(), HttpErrc::invalidCharacterInHead));
        EXPECT_EQ(ch.readOutboundBytes(), "");
    }
}

}  // namespace
}  // namespace wirepath
