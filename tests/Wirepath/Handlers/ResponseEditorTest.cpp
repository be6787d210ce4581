#include "Handlers/ResponseEditor.h"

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

TEST(ResponseEditorTest, StatusEditTakesTheStandardReasonOrNone) {
    struct Case {
        std::int64_t status;
        const char* reason;
    };
    for (const Case& c : {Case{404, "Not Found"}, Case{299, ""}}) {
        SCOPED_TRACE(c.status);
        RewritingConnection conn;
        auto rule = rewriteRule(Action::forward, ResponseAction::edit);
        rule.responseEdit.status = c.status;
        conn.options().rewrites = {rule};
        conn.send(getRequest());
        auto head = headOf<ResponseHead>(conn.receive({{1, 1}, 503, "Busy", {}}, {"origin"}));
        EXPECT_EQ(head.status, c.status);
        EXPECT_EQ(head.reason, c.reason);
        EXPECT_EQ(conn.events(), (std::vector{LogEvent::matchedRequestForwarded, LogEvent::matchedResponseEdited}));
    }
}

TEST(ResponseEditorTest, CustomBodyReplacesAChunkedCompressedResponse) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::forward, ResponseAction::edit);
    rule.responseEdit.bodyOption = Rewrite::BodyOption::custom;
    rule.responseEdit.bodyData = {'n', 'e', 'w'};
    rule.responseEdit.headers = {{"X-Edited", "1"}};
    c.options().rewrites = {rule};
    c.send(getRequest());
    auto parts = c.receive(okResponse({{"Content-Encoding", "gzip"}, {"Transfer-Encoding", "chunked"}}),
                           {"\x1f\x8b", "compressed"});
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(headOf<ResponseHead>(parts).headers, (HttpHeaders{{"content-length", "3"}, {"X-Edited", "1"}}));
    EXPECT_EQ(bodyOf(parts), "new");
}

TEST(ResponseEditorTest, ReplacedBodyIsRewrittenWithItsLength) {
    RewritingConnection c;
    auto rule = rewriteRule(Action::edit, ResponseAction::edit);
    rule.requestEdit.bodyOption = Rewrite::BodyOption::replace;
    rule.responseEdit.bodyOption = Rewrite::BodyOption::replace;
    rule.responseEdit.bodyReplaces = {{"secret", ""}};
    c.options().rewrites = {rule};
    c.send(getRequest());
    auto parts = c.receive(okResponse({{"Content-Length", "6"}, {"Accept-Encoding", "gzip"}}), {"sec", "ret"});
    EXPECT_EQ(headOf<ResponseHead>(parts).headers, (HttpHeaders{{"content-length", "0"}}));
    EXPECT_EQ(bodyOf(parts), "");
}

TEST(ResponseEditorTest, DroppedResponseReachesNobodyAndClosesTheUpstream) {
    RewritingConnection c;
    c.options().rewrites = {rewriteRule(Action::forward, ResponseAction::drop)};
    c.send(getRequest());
    EXPECT_TRUE(c.receive(okResponse(), {"body"}).empty());
    EXPECT_FALSE(c.upstream.isActive());
    EXPECT_EQ(c.events(), (std::vector{LogEvent::matchedRequestForwarded, LogEvent::matchedResponseDropped}));
}

TEST(ResponseEditorTest, ResponseWithNoRequestAnnouncedIsDiscarded) {
    RewritingConnection c;
    EXPECT_TRUE(c.receive(okResponse(), {"body"}).empty());
    EXPECT_EQ(c.events(), std::vector<LogEvent>(3, LogEvent::responseEditorIncorrectState));
    // An announcement while a response is under way is refused the same way.
    c.send(getRequest());
    c.responseEditor->awaitForwarded();
    EXPECT_EQ(c.events().size(), 4u);
}

}  // namespace
}  // namespace wirepath
