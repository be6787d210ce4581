#include "Handlers/ResponseInterceptor.h"

#include <gtest/gtest.h>

#include "InterceptTesting.h"

namespace wirepath {
namespace {

using test::InterceptingConnection;

RequestHead get(std::string method = "GET") { return {std::move(method), "/items", {1, 1}, {{"Host", "api.origin.test"}}}; }
ResponseHead ok(HttpHeaders headers) { return {{1, 1}, 200, "OK", std::move(headers)}; }

TEST(ResponseInterceptorTest, SelectsByDeclaredLengthAndRules) {
    struct Case {
        const char* name;
        std::optional<RequestHead> request;
        HttpHeaders headers;
        std::vector<Rule> rules;
        bool held;
    };
    const Case cases[] = {
        {"length at the limit", get(), {{"Content-Length", "100000"}}, {}, true},
        {"length past the limit", get(), {{"Content-Length", "100001"}}, {}, false},
        {"chunked of any size", get(), {{"Transfer-Encoding", "chunked"}}, {}, true},
        {"rule on the status", get(), {}, {{true, Rule::Part::status, Rule::Position::equal, "200"}}, true},
        {"rule on the method", get(), {}, {{true, Rule::Part::method, Rule::Position::equal, "GET"}}, true},
        {"rule on the method without a request", std::nullopt, {},
         {{true, Rule::Part::method, Rule::Position::equal, "GET"}}, false},
        {"rule on the response body", get(), {}, {{true, Rule::Part::responseBody, Rule::Position::contain, ""}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptingConnection conn;
        conn.host->options_.interceptResponses = true;
        conn.host->options_.interceptRules = c.rules;
        EXPECT_EQ(conn.responseInterceptor->shouldIntercept(c.request, ok(c.headers)), c.held);
    }
}

TEST(ResponseInterceptorTest, HeldResponseIsReplacedByTheHostsEditOrClosesTheUpstream) {
    InterceptingConnection c;
    c.host->options_.interceptResponses = true;
    c.responseInterceptor->setRequestHead(std::nullopt);
    c.response(ok({{"Transfer-Encoding", "chunked"}}), {"he", "llo"});
    ASSERT_EQ(c.host->spy->held.size(), 1u);
    const auto& held = c.host->spy->held[0];
    EXPECT_EQ(held.method, std::nullopt);
    EXPECT_EQ(held.uri, std::nullopt);
    EXPECT_EQ(held.status, 200);
    EXPECT_EQ(held.text, "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello");
    held.answer("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
    c.upstream.runPendingTasks();
    EXPECT_EQ(InterceptingConnection::passedOn(c.upstream), "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");

    // The next response needs the next request recorded; after a refusal the upstream closes.
    c.responseInterceptor->setRequestHead(get());
    c.response(ok({{"Content-Length", "1"}}), {"x"});
    ASSERT_EQ(c.host->spy->held.size(), 2u);
    c.host->spy->held[1].refuse();
    c.upstream.runPendingTasks();
    EXPECT_FALSE(c.upstream.isActive());
    EXPECT_EQ(InterceptingConnection::passedOn(c.upstream), "");
}

TEST(ResponseInterceptorTest, ResponsesThatCannotCarryABodyPassWithoutChunkFraming) {
    InterceptingConnection c;
    c.responseInterceptor->setRequestHead(get("HEAD"));
    c.response(ok({{"Transfer-Encoding", "chunked"}}));
    c.responseInterceptor->setRequestHead(get());
    c.response({{1, 1}, 304, "Not Modified", {{"Transfer-Encoding", "chunked"}}});
    EXPECT_EQ(InterceptingConnection::passedOn(c.upstream),
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
              "HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n");
}

TEST(ResponseInterceptorTest, PartsWithoutARecordedRequestAreDroppedAndLogged) {
    InterceptingConnection c;
    c.response(ok({{"Content-Length", "1"}}), {"x"});
    EXPECT_EQ(InterceptingConnection::passedOn(c.upstream), "");
    EXPECT_EQ(c.host->spy->events, std::vector<LogEvent>(3, LogEvent::responseInterceptorIncorrectState));
}

TEST(ResponseInterceptorTest, BodyPastTheLimitIsReleasedWithItsFraming) {
    InterceptingConnection c(RequestInterceptor::kMaxContentLength, 4);
    c.host->options_.interceptResponses = true;
    c.responseInterceptor->setRequestHead(get());
    c.response(ok({{"Transfer-Encoding", "chunked"}}), {"abc", "de", "f"});
    EXPECT_TRUE(c.host->spy->held.empty());
    EXPECT_EQ(InterceptingConnection::passedOn(c.upstream),
              "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n1\r\nf\r\n0\r\n\r\n");
}

}  // namespace
}  // namespace wirepath
