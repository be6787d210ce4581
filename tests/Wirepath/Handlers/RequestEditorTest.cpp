#include "Handlers/RequestEditor.h"

#include <gtest/gtest.h>

#include "RewriteTesting.h"

namespace wirepath {
namespace {

using test::bodyOf;
using test::getRequest;
using test::headOf;
using test::okResponse;
using test::rewriteRule;
using test::RewritingConnection;
using Action = Rewrite::Request::Action;
using ResponseAction = Rewrite::Response::Action;

TEST(RequestEditorTest, EveryRequestLosesProxyHeadersAndTheResponseIsAwaitedUnedited) {
    RewritingConnection c;
    c.options().requestConnectionClose = true;
    c.options().removeCacheHeaders = true;
    auto parts = c.send(getRequest("/", {{"Proxy-Connection", "keep-alive"},
                                         {"Proxy-Authorization", "Basic eA=="},
                                         {"Connection", "keep-alive"},
                                         {"If-None-Match", "\"x\""},
                                         {"If-Modified-Since", "Mon, 01 Jan 2024 00:00:00 GMT"},
                                         {"Accept", "*/*"}}));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(headOf<RequestHead>(parts).headers,
              (HttpHeaders{{"Host", "origin.test"}, {"Connection", "close"}, {"Accept", "*/*"}}));
    EXPECT_EQ(headOf<ResponseHead>(c.receive(okResponse())), okResponse());
    EXPECT_TRUE(c.events().empty());
}

TEST(RequestEditorTest, OnlyTheFirstEnabledMatchingRuleActs) {
    RewritingConnection c;
    auto disabledDrop = rewriteRule(Action::drop, ResponseAction::forward);
    disabledDrop.isEnabled = false;
    auto otherHost = rewriteRule(Action::drop, ResponseAction::forward, "other.test");
    auto forward = rewriteRule(Action::forward, ResponseAction::forward);
    auto laterDrop = rewriteRule(Action::drop, ResponseAction::forward);
    c.options().rewrites = {disabledDrop, otherHost, forward, laterDrop};
    EXPECT_EQ(c.send(getRequest()).size(), 2u);
    c.receive(okResponse());
    EXPECT_EQ(c.events(), (std::vector{LogEvent::matchedRequestForwarded, LogEvent::matchedResponseForwarded}));
}

TEST(RequestEditorTest, EditsURIHeadersAndACustomBody) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::edit, ResponseAction::forward);
    rule.requestEdit.uriOption = Rewrite::URIOption::replace;
    rule.requestEdit.uriReplaces = {{"/id=(\\d+)/", "id=[$1]"}, {"[", "("}};
    rule.requestEdit.bodyOption = Rewrite::BodyOption::custom;
    rule.requestEdit.headers = {{"Host", ""}, {"Host", "edited.test"}, {"X-Gone", ""}};
    c.options().rewrites = {rule};

    auto parts = c.send(getRequest("/q?id=42", {{"X-Gone", "1"}, {"Transfer-Encoding", "chunked"},
                                                {"Content-Encoding", "gzip"}}),
                        {"client ", "body"});
    auto head = headOf<RequestHead>(parts);
    EXPECT_EQ(head.uri, "/q?id=(42]");
    EXPECT_EQ(head.headers, (HttpHeaders{{"content-length", "0"}, {"Host", "edited.test"}}));
    // The client's body is replaced by the rule's, here empty: one empty part, then the end.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(std::get<ByteBuffer>(parts[1]).empty());
    EXPECT_EQ(c.events(), std::vector{LogEvent::matchedRequestEdited});
}

TEST(RequestEditorTest, RuleTextWithLineBreaksNeverReachesTheRequest) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::edit, ResponseAction::forward);
    rule.requestEdit.uriOption = Rewrite::URIOption::custom;
    rule.requestEdit.uri = "/x HTTP/1.1\r\nHost: evil.test\r\n\r\nGET /";
    rule.requestEdit.headers = {{"X-A", "1\r\nX-Injected: 1"}};
    c.options().rewrites = {rule};
    auto head = headOf<RequestHead>(c.send(getRequest("/original")));
    EXPECT_EQ(head.uri, "/original");
    EXPECT_EQ(head.headers, (HttpHeaders{{"Host", "origin.test"}}));
}

TEST(RequestEditorTest, ReplacedBodyIsHeldAndGoesOutWithItsNewLength) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::edit, ResponseAction::edit);
    rule.requestEdit.bodyOption = Rewrite::BodyOption::replace;
    rule.requestEdit.bodyReplaces = {{"/name=(\\w+)/", "name=<$1>"}};
    rule.responseEdit.bodyOption = Rewrite::BodyOption::replace;
    c.options().rewrites = {rule};

    // Chunked: the head waits for the end, then leaves with a length and without its transfer coding.
    c.client.writeInbound(getRequest("/", {{"Transfer-Encoding", "gzip, CHUNKED"}, {"Accept-Encoding", "gzip"}}));
    c.client.writeInbound(ByteBuffer::copyOf("name="));
    EXPECT_FALSE(c.client.readInboundMessage());
    c.client.writeInbound(ByteBuffer::copyOf("bob"));
    c.client.writeInbound(RequestEnd{});
    std::vector<Message> parts;
    while (auto m = c.client.readInboundMessage()) parts.push_back(std::move(*m));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(headOf<RequestHead>(parts).headers,
              (HttpHeaders{{"Host", "origin.test"}, {"content-length", "10"}}));
    EXPECT_EQ(bodyOf(parts), "name=<bob>");
}

TEST(RequestEditorTest, BodiesNotHeldForReplacementStreamUnchanged) {
    struct Case {
        const char* name;
        HttpHeaders headers;
        std::vector<std::string> body;
        std::size_t partsBeforeTheEnd;  // what has gone on before the request ends
    };
    const Case cases[] = {
        {"declared past the limit", {{"Content-Length", "21"}}, {"0123456789", "abcdefghij", "!"}, 4},
        {"compressed", {{"Content-Encoding", "gzip"}}, {"0123", "4567"}, 3},
        // No declared length: held up to the limit, then released as it came.
        {"chunked past the limit", {{"Transfer-Encoding", "chunked"}}, {"0123456789", "abcdefghij", "!"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RewritingConnection conn({.bufferCapacity = 4, .replaceMaxSize = 20});
        auto rule = rewriteRule(Action::edit, ResponseAction::forward);
        rule.requestEdit.bodyOption = Rewrite::BodyOption::replace;
        rule.requestEdit.bodyReplaces = {{"0", "X"}};
        conn.options().rewrites = {rule};
        auto parts = conn.send(getRequest("/", c.headers), c.body, false);
        EXPECT_EQ(parts.size(), c.partsBeforeTheEnd);
        EXPECT_EQ(headOf<RequestHead>(parts).headers, getRequest("/", c.headers).headers);
        std::string joined;
        for (const auto& part : c.body) joined += part;
        EXPECT_EQ(bodyOf(parts), joined);
        conn.client.writeInbound(RequestEnd{});
        EXPECT_TRUE(conn.client.readInbound<RequestEnd>());
    }
}

TEST(RequestEditorTest, DroppedRequestReachesNobodyAndClosesTheClientAtItsEnd) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::drop, ResponseAction::edit);
    rule.responseEdit.bodyOption = Rewrite::BodyOption::replace;
    c.options().rewrites = {rule};
    EXPECT_TRUE(c.send(getRequest("/", {{"Accept-Encoding", "gzip"}}), {"body"}, false).empty());
    EXPECT_TRUE(c.client.isActive());
    c.client.writeInbound(RequestEnd{});
    EXPECT_FALSE(c.client.readInboundMessage());
    EXPECT_FALSE(c.client.isActive());
    EXPECT_EQ(c.events(), std::vector{LogEvent::matchedRequestDropped});
}

TEST(RequestEditorTest, PartsOutOfOrderAreLoggedAndDiscarded) {
    RewritingConnection c;
    c.client.writeInbound(ByteBuffer::copyOf("stray"));
    c.client.writeInbound(getRequest("/first"));
    c.client.writeInbound(getRequest("/second"));
    c.client.writeInbound(RequestEnd{});
    EXPECT_EQ(c.client.readInbound<RequestHead>()->uri, "/first");
    EXPECT_TRUE(c.client.readInbound<RequestEnd>());
    EXPECT_FALSE(c.client.readInboundMessage());
    EXPECT_EQ(c.events(), (std::vector{LogEvent::requestEditorIncorrectState, LogEvent::requestEditorIncorrectState}));
}

}  // namespace
}  // namespace wirepath
