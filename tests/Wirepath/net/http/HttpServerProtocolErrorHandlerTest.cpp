#include "net/http/HttpServerProtocolErrorHandler.h"

#include <gtest/gtest.h>

#include "net/http/HttpError.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

TEST(HttpServerProtocolErrorHandlerTest, AnswersAnUnparsableRequestWith400AndCloses) {
    TestChannel ch{{std::make_shared<HttpResponseEncoder>(), std::make_shared<HttpRequestDecoder>(),
                    std::make_shared<HttpServerProtocolErrorHandler>()}};
    ch.writeInbound("NOT HTTP AT ALL\r\n\r\n");
    EXPECT_EQ(ch.readOutboundBytes(), "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
    EXPECT_FALSE(ch.isActive());
    auto errors = ch.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(isHttpError(errors[0]));
}

TEST(HttpServerProtocolErrorHandlerTest, WritesNothingIntoAResponseUnderWay) {
    TestChannel ch{{std::make_shared<HttpResponseEncoder>(), std::make_shared<HttpRequestDecoder>(),
                    std::make_shared<HttpServerProtocolErrorHandler>()}};
    ch.writeInbound("GET / HTTP/1.1\r\n\r\n");
    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {{"Content-Length", "10"}}});
    ch.readOutboundBytes();
    ch.writeInbound("garbage\r\n\r\n");
    EXPECT_EQ(ch.readOutboundBytes(), "");
    EXPECT_EQ(ch.takeErrors().size(), 1u);
}

}  // namespace
}  // namespace wirepath
