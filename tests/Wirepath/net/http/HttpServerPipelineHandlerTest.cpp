#include "net/http/HttpServerPipelineHandler.h"

#include <gtest/gtest.h>

#include "net/http/HttpRequestDecoder.h"
#include "support/DecoderTesting.h"

namespace wirepath {
namespace {

using test::TestChannel;

TEST(HttpServerPipelineHandlerTest, HoldsTheNextRequestAndReadsUntilTheResponseHasEnded) {
    ChannelOptions manualReads;
    manualReads.autoRead = false;
    TestChannel ch{{std::make_shared<HttpRequestDecoder>(), std::make_shared<HttpServerPipelineHandler>()}, manualReads};
    ch.writeInbound("GET /1 HTTP/1.1\r\n\r\nGET /2 HTTP/1.1\r\n\r\n");
    auto first = test::collectInbound(ch);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(first[0]).uri, "/1");

    ch.channel().read();
    ch.runPendingTasks();
    EXPECT_EQ(ch.readRequests(), 0) << "no read while a response is owed";

    ch.writeOutbound(ResponseHead{{1, 1}, 100, "Continue", {}});
    ch.writeOutbound(ResponseEnd{});
    EXPECT_TRUE(test::collectInbound(ch).empty()) << "an interim response does not end the exchange";

    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {}});
    ch.writeOutbound(ResponseEnd{});
    auto second = test::collectInbound(ch);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(second[0]).uri, "/2");
    EXPECT_EQ(ch.readRequests(), 0) << "the second request is owed its response too";

    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {}});
    ch.writeOutbound(ResponseEnd{});
    EXPECT_EQ(ch.readRequests(), 1) << "the held read goes out once nothing is owed";
}

TEST(HttpServerPipelineHandlerTest, RemovalReleasesWhatItHeld) {
    TestChannel ch{{std::make_shared<HttpRequestDecoder>(), std::make_shared<HttpServerPipelineHandler>()}};
    ch.writeInbound("GET /1 HTTP/1.1\r\n\r\nGET /2 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(test::collectInbound(ch).size(), 2u);
    ch.pipeline().removeHandler<HttpServerPipelineHandler>();
    ch.runPendingTasks();
    auto released = test::collectInbound(ch);
    ASSERT_EQ(released.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(released[0]).uri, "/2");
}

}  // namespace
}  // namespace wirepath
