#include "Handlers/RequestResponder.h"

#include <gtest/gtest.h>

#include "RewriteTesting.h"

namespace wirepath {
namespace {

using test::bodyOf;
using test::getRequest;
using test::headOf;
using test::rewriteRule;
using test::RewritingConnection;
using Action = Rewrite::Request::Action;
using ResponseAction = Rewrite::Response::Action;

Rewrite respondingRule() {
    auto rule = rewriteRule(Action::respond, ResponseAction::forward);
    rule.requestResponse = {.status = 418, .headers = {{"Content-Length", "999"}, {"X-Empty", ""}, {"X-Bad", "a\r\nb"}},
                            .bodyData = {'t', 'e', 'a'}};
    return rule;
}

TEST(RequestResponderTest, AnswersFromTheRuleAndTheOriginGetsNothing) {
    RewritingConnection c;
    c.options().rewrites = {respondingRule()};
    auto request = c.send({"POST", "/brew", {1, 0}, {{"Host", "origin.test"}, {"Content-Length", "4"}}}, {"body"});
    // An options update between the two sides does not change the decision made for this request.
    c.options().rewrites.clear();
    EXPECT_TRUE(c.writeUpstream(std::move(request)).empty());

    auto response = c.inboundAtUpstreamTail();
    ASSERT_EQ(response.size(), 3u);
    auto head = headOf<ResponseHead>(response);
    EXPECT_EQ(head.version, (HttpVersion{1, 1}));
    EXPECT_EQ(head.status, 418);
    EXPECT_EQ(head.headers, (HttpHeaders{{"X-Empty", ""}, {"content-length", "3"}}));
    EXPECT_EQ(bodyOf(response), "tea");
    EXPECT_EQ(c.events(), (std::vector{LogEvent::matchedRequestResponded, LogEvent::sentLocalResponse}));
}

TEST(RequestResponderTest, AnswerToHEADCarriesNoBody) {
    RewritingConnection c;
    c.options().rewrites = {respondingRule()};
    auto request = c.send({"HEAD", "/", {1, 1}, {{"Host", "origin.test"}}});
    c.writeUpstream(std::move(request));
    auto response = c.inboundAtUpstreamTail();
    EXPECT_EQ(headOf<ResponseHead>(response).headers.first("content-length"), "3");
    EXPECT_EQ(bodyOf(response), "");
}

TEST(RequestResponderTest, RequestsNotAnsweredGoToTheOrigin) {
    RewritingConnection c;
    c.options().rewrites = {rewriteRule(Action::forward, ResponseAction::forward)};
    auto request = c.send(getRequest(), {"x"});
    // The editor chose to forward; a responding rule added since changes nothing for this request.
    c.options().rewrites = {respondingRule()};
    EXPECT_EQ(c.writeUpstream(std::move(request)).size(), 3u);
    EXPECT_TRUE(c.inboundAtUpstreamTail().empty());
}

}  // namespace
}  // namespace wirepath
