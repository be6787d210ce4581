#include "net/http/HttpServerPipelineHandler.h"

#include <gtest/gtest.h>

#include "net/http/HttpError.h"
#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "net/http/HttpServerProtocolErrorHandler.h"
#include "support/DecoderTesting.h"

namespace wirepath {
namespace {

using test::TestChannel;

TEST(HttpServerPipelineHandlerTest, HoldsTheNextRequestUntilTheResponseHasEndedAndReadsOnWithinABound) {
    ChannelOptions manualReads;
    manualReads.autoRead = false;
    TestChannel ch{{std::make_shared<HttpRequestDecoder>(), std::make_shared<HttpServerPipelineHandler>()}, manualReads};
    ch.writeInbound("GET /1 HTTP/1.1\r\n\r\nGET /2 HTTP/1.1\r\n\r\n");
    auto first = test::collectInbound(ch);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(first[0]).uri, "/1");

    // Reading goes on while a response is owed, so a client that leaves is noticed.
    ch.channel().read();
    ch.runPendingTasks();
    EXPECT_EQ(ch.readRequests(), 1);

    ch.writeOutbound(ResponseHead{{1, 1}, 100, "Continue", {}});
    ch.writeOutbound(ResponseEnd{});
    EXPECT_TRUE(test::collectInbound(ch).empty()) << "an interim response does not end the exchange";

    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {}});
    ch.writeOutbound(ResponseEnd{});
    auto second = test::collectInbound(ch);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(second[0]).uri, "/2");

    // A pipelined upload held behind the owed response stops the reads past the bound.
    std::string body(HttpServerPipelineHandler::kMaximumHeldBytes + 1, 'x');
    ch.writeInbound("POST /3 HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(test::collectInbound(ch).empty());
    int before = ch.readRequests();
    ch.channel().read();
    ch.runPendingTasks();
    EXPECT_EQ(ch.readRequests(), before) << "no read while more than the bound is held";
    ch.writeOutbound(ResponseHead{{1, 1}, 200, "OK", {}});
    ch.writeOutbound(ResponseEnd{});
    EXPECT_FALSE(test::collectInbound(ch).empty());
    EXPECT_EQ(ch.readRequests(), before + 1) << "the held read goes out once the upload has gone on";
}

// Bytes the decoder refuses after complete requests are answered 400 only once those requests have had their
// answers, in turn; bytes it refuses inside the request under way are answered at once.
TEST(HttpServerPipelineHandlerTest, ARefusalOfBytesAfterCompleteRequestsWaitsForTheirAnswers) {
    const std::string refusal = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    auto serverChannel = [] {
        return std::make_unique<TestChannel>(std::vector<std::shared_ptr<ChannelHandler>>{
            std::make_shared<HttpResponseEncoder>(), std::make_shared<HttpRequestDecoder>(),
            std::make_shared<HttpServerPipelineHandler>(), std::make_shared<HttpServerProtocolErrorHandler>()});
    };
    auto answer = [](TestChannel& ch) {
        ch.writeOutbound(ResponseHead{{1, 1}, 204, "No Content", {}});
        ch.writeOutbound(ResponseEnd{});
        ch.runPendingTasks();
    };

    auto ch = serverChannel();
    ch->writeInbound("GET /1 HTTP/1.1\r\n\r\nGET /2 HTTP/1.1\r\n\r\n\x01 not http\r\n\r\n");
    auto first = test::collectInbound(*ch);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(first[0]).uri, "/1");
    EXPECT_TRUE(ch->takeErrors().empty());
    EXPECT_EQ(ch->readOutboundBytes(), "");
    EXPECT_TRUE(ch->isActive());

    answer(*ch);
    auto second = test::collectInbound(*ch);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(std::get<RequestHead>(second[0]).uri, "/2");
    EXPECT_TRUE(ch->takeErrors().empty()) << "the second request is owed its answer first";
    EXPECT_EQ(ch->readOutboundBytes(), "HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_TRUE(ch->isActive());

    answer(*ch);
    EXPECT_EQ(ch->readOutboundBytes(), "HTTP/1.1 204 No Content\r\n\r\n" + refusal);
    EXPECT_FALSE(ch->isActive());
    auto errors = ch->takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(isMalformedMessage(errors[0]));

    // A chunk size it cannot read, inside the request under way.
    auto cut = serverChannel();
    cut->writeInbound("POST /3 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n");
    EXPECT_EQ(cut->takeErrors().size(), 1u);
    EXPECT_EQ(cut->readOutboundBytes(), refusal);
    EXPECT_FALSE(cut->isActive());
}

TEST(HttpServerPipelineHandlerTest, ClosesAConnectionWithoutACompleteHeadWithinTheBound) {
    TestChannel ch{{std::make_shared<HttpRequestDecoder>(), std::make_shared<HttpServerPipelineHandler>()}};
    ch.writeInbound("GET / HTTP/1.1\r\n");  // a head that never completes
    ch.advanceTime(HttpServerPipelineHandler::kHeadTimeout - std::chrono::seconds(1));
    EXPECT_TRUE(ch.isActive());
    ch.advanceTime(std::chrono::seconds(1));
    EXPECT_FALSE(ch.isActive());

    // The bound starts again after each response, and a request in progress is not cut.
    TestChannel kept{{std::make_shared<HttpRequestDecoder>(), std::make_shared<HttpServerPipelineHandler>()}};
    kept.writeInbound("GET / HTTP/1.1\r\n\r\n");
    kept.advanceTime(2 * HttpServerPipelineHandler::kHeadTimeout);
    EXPECT_TRUE(kept.isActive()) << "a slow origin is not the client's fault";
    kept.writeOutbound(ResponseHead{{1, 1}, 204, "No Content", {}});
    kept.writeOutbound(ResponseEnd{});
    kept.runPendingTasks();
    kept.advanceTime(HttpServerPipelineHandler::kHeadTimeout);
    EXPECT_FALSE(kept.isActive());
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
