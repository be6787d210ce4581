#include "Handlers/RequestInterceptor.h"

#include <gtest/gtest.h>

#include "InterceptTesting.h"

namespace wirepath {
namespace {

using test::InterceptingConnection;

RequestHead post(HttpHeaders headers) {
    HttpHeaders all{{"Host", "api.origin.test"}};
    for (const auto& [name, value] : headers) all.add(name, value);
    return {"POST", "/items", {1, 1}, std::move(all)};
}

Rule rule(Rule::Part part, Rule::Position position, std::string value) {
    return {.isEnabled = true, .part = part, .position = position, .value = std::move(value)};
}

TEST(RequestInterceptorTest, SelectsByHostsLengthMediaTypeAndRules) {
    struct Case {
        const char* name;
        std::function<void(ProxyOptions&)> configure;
        HttpHeaders headers;
        bool held;
    };
    auto json = [](ProxyOptions& o) {
        o.interceptContentTypesLimited = true;
        o.interceptContentTypes = {{"application/json", true}, {"text/plain", false}};
    };
    const Case cases[] = {
        {"length at the limit", [](ProxyOptions&) {}, {{"Content-Length", "5000000"}}, true},
        {"length past the limit", [](ProxyOptions&) {}, {{"Content-Length", "5000001"}}, false},
        {"length not a number", [](ProxyOptions&) {}, {{"Content-Length", "many"}}, true},
        {"two patterns no host matches both",
         [](ProxyOptions& o) { o.interceptHosts = {{"*.origin.test", true}, {"*.other.test", true}}; }, {}, false},
        {"only the matching pattern enabled",
         [](ProxyOptions& o) { o.interceptHosts = {{"*.origin.test", true}, {"*.other.test", false}}; }, {}, true},
        {"listed media type with a parameter", json, {{"Content-Type", "application/json; charset=utf-8"}}, true},
        {"media type in other case", json, {{"Content-Type", "Application/JSON"}}, false},
        {"space before the semicolon", json, {{"Content-Type", "application/json ;charset=utf-8"}}, false},
        {"no media type", json, {}, false},
        {"disabled media type", json, {{"Content-Type", "text/plain"}}, false},
        {"rule on the method",
         [](ProxyOptions& o) { o.interceptRules = {rule(Rule::Part::method, Rule::Position::equal, "post")}; }, {}, true},
        {"rule on the status",
         [](ProxyOptions& o) { o.interceptRules = {rule(Rule::Part::status, Rule::Position::contain, "2")}; }, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterceptingConnection conn;
        conn.host->options_.interceptRequests = true;
        c.configure(conn.host->options_);
        EXPECT_EQ(conn.requestInterceptor->shouldIntercept(post(c.headers)), c.held);
    }
}

TEST(RequestInterceptorTest, NothingIsHeldWithNobodyToAnswer) {
    InterceptingConnection c;
    c.host->options_.interceptRequests = true;
    EXPECT_TRUE(c.requestInterceptor->shouldIntercept(post({})));
    c.host->delegate_.reset();
    EXPECT_FALSE(c.requestInterceptor->shouldIntercept(post({})));
}

TEST(RequestInterceptorTest, PassesRequestsOnAsBytesFramedAsTheDecoderReadsThem) {
    InterceptingConnection c;
    c.request(post({{"Transfer-Encoding", "gzip, Chunked"}}), {std::string(26, 'a'), ""},
              RequestEnd{HttpHeaders{{"X-Checksum", "1"}}});
    EXPECT_EQ(InterceptingConnection::passedOn(c.client),
              "POST /items HTTP/1.1\r\nHost: api.origin.test\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n"
              "1a\r\n" + std::string(26, 'a') + "\r\n0\r\nX-Checksum: 1\r\n\r\n");
    // A "chunked" that is not the last coding does not frame the body.
    c.request(post({{"Transfer-Encoding", "chunked, gzip"}}), {"raw"});
    EXPECT_EQ(InterceptingConnection::passedOn(c.client),
              "POST /items HTTP/1.1\r\nHost: api.origin.test\r\nTransfer-Encoding: chunked, gzip\r\n\r\nraw");
    // No response came between the two: the response interceptor keeps the first request and says so.
    EXPECT_EQ(c.host->spy->events, std::vector{LogEvent::responseInterceptorIncorrectState});
}

TEST(RequestInterceptorTest, HeldRequestIsReplacedByTheHostsEdit) {
    InterceptingConnection c;
    c.host->options_.interceptRequests = true;
    c.host->options_.interceptResponses = true;
    c.request(post({{"Transfer-Encoding", "chunked"}}), {"abc"}, RequestEnd{HttpHeaders{{"X-Trailer", "1"}}});
    EXPECT_EQ(InterceptingConnection::passedOn(c.client), "");
    ASSERT_EQ(c.host->spy->held.size(), 1u);
    const auto& held = c.host->spy->held[0];
    EXPECT_EQ(held.method, "POST");
    EXPECT_EQ(held.uri, "/items");
    EXPECT_EQ(held.text, "POST /items HTTP/1.1\r\nHost: api.origin.test\r\ncontent-length: 3\r\n\r\nabc");

    int readsBefore = c.client.readRequests();
    held.answer("PUT /edited HTTP/1.1\r\nHost: api.origin.test\r\nContent-Length: 2\r\n\r\nxy");
    c.client.runPendingTasks();
    EXPECT_EQ(InterceptingConnection::passedOn(c.client),
              "PUT /edited HTTP/1.1\r\nHost: api.origin.test\r\nContent-Length: 2\r\n\r\nxy");
    EXPECT_GT(c.client.readRequests(), readsBefore);

    // The held response of the exchange is reported with the request as edited.
    c.response({{1, 1}, 200, "OK", {{"Content-Length", "0"}}});
    ASSERT_EQ(c.host->spy->held.size(), 2u);
    EXPECT_EQ(c.host->spy->held[1].method, "PUT");
    EXPECT_EQ(c.host->spy->held[1].uri, "/edited");
    EXPECT_EQ(c.host->spy->events, (std::vector{LogEvent::interceptedRequest, LogEvent::interceptedResponse}));
}

TEST(RequestInterceptorTest, RefusedEditClosesTheClientAndLateAnswersAreLogged) {
    InterceptingConnection c;
    c.host->options_.interceptRequests = true;
    c.request(post({}));
    c.client.writeInbound(post({}));  // a pipelined request while the first is held
    ASSERT_EQ(c.host->spy->held.size(), 1u);
    c.host->spy->held[0].refuse();
    c.client.runPendingTasks();
    EXPECT_FALSE(c.client.isActive());
    EXPECT_EQ(InterceptingConnection::passedOn(c.client), "");
    EXPECT_EQ(c.host->spy->events,
              (std::vector{LogEvent::interceptedRequest, LogEvent::requestInterceptorIncorrectState}));
}

TEST(RequestInterceptorTest, BodyPastTheLimitIsReleasedWithItsFraming) {
    InterceptingConnection c(8);
    c.host->options_.interceptRequests = true;
    c.request(post({{"Transfer-Encoding", "chunked"}}), {"12345", "6789", "0"});
    EXPECT_TRUE(c.host->spy->held.empty());
    EXPECT_EQ(InterceptingConnection::passedOn(c.client),
              "POST /items HTTP/1.1\r\nHost: api.origin.test\r\nTransfer-Encoding: chunked\r\n\r\n"
              "9\r\n123456789\r\n1\r\n0\r\n0\r\n\r\n");
}

}  // namespace
}  // namespace wirepath
