#include "App/Model/RawMessage.h"

#include <gtest/gtest.h>

namespace tarn::HTTP {
namespace {

std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string describe(const HeaderList& headers) {
    std::string out;
    for (const auto& h : headers) out += "[" + h.name + "|" + h.value + "]";
    return out;
}

std::string bodyText(const Body& body) {
    if (const auto* b = body.inlineBody()) return std::string(b->bytes.begin(), b->bytes.end());
    return body.isNone() ? "<none>" : "<file>";
}

TEST(RawMessageTest, Requests) {
    struct Case {
        std::string_view name, raw;
        bool parses;
        std::string_view method = "", uri = "";
        Version version = Version::http11;
        std::string_view headers = "", body = "<none>";
    };
    const Case cases[] = {
        {"CR LF", "GET /a HTTP/1.1\r\nHost: x\r\n\r\n", true, "GET", "/a", Version::http11, "[Host|x]"},
        {"LF", "GET /a HTTP/1.1\nHost: x\n\n", true, "GET", "/a", Version::http11, "[Host|x]"},
        {"four pieces", "GET /a b HTTP/1.1\r\n\r\n", false},
        {"double spaces", "GET  /a  HTTP/1.1\r\n\r\n", true, "GET", "/a", Version::http11},
        {"HTTP/2 token", "GET / HTTP/2\r\n\r\n", false},
        {"HTTP/2.0 token", "GET / HTTP/2.0\r\n\r\n", false},
        {"h2", "GET / h2\r\n\r\n", true, "GET", "/", Version::http20},
        {"lower case", "get / http/1.0\r\n\r\n", true, "get", "/", Version::http10},
        {"no line break", "GET / HTTP/1.1", false},
        {"header forms", "GET / HTTP/1.1\r\nContent-Type:text/html;charset=utf-8\r\nAccept: a:b\r\nBroken\r\n   \r\n\r\n",
         true, "GET", "/", Version::http11, "[Content-Type|text/html;charset=utf-8][Accept|a:b][Broken|][|]"},
        {"unterminated last line", "GET / HTTP/1.1\r\nHost: x\r\nCut", true, "GET", "/", Version::http11, "[Host|x]"},
        {"body ignores content-length", "POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\nabc", true, "POST", "/",
         Version::http11, "[Content-Length|1]", "abc"},
        {"LF head, CR LF in the body: the start line runs to it", "GET / HTTP/1.1\nA: b\n\nline\r\n", false},
        {"invalid UTF-8 repaired", "GET / HTTP/1.1\r\nX: a\xFF\r\n\r\n", true, "GET", "/", Version::http11,
         "[X|a\uFFFD]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = parseRequest(bytes(c.raw));
        ASSERT_EQ(request.has_value(), c.parses);
        if (!request) continue;
        EXPECT_EQ(request->method, c.method);
        EXPECT_EQ(request->uri, c.uri);
        EXPECT_EQ(request->version, c.version);
        EXPECT_EQ(describe(request->headers), c.headers);
        EXPECT_EQ(bodyText(request->body), c.body);
    }
}

TEST(RawMessageTest, Responses) {
    struct Case {
        std::string_view name, raw;
        std::optional<std::int64_t> status;
    };
    const Case cases[] = {
        {"no reason phrase", "HTTP/1.1 200\r\n\r\n", 200},
        {"letters in the status", "HTTP/1.1 2OO OK\r\n\r\n", std::nullopt},
        {"signed status", "HTTP/1.1 +200 OK\r\n\r\n", 200},
        {"status beyond 64 bits", "HTTP/1.1 99999999999999999999 OK\r\n\r\n", std::nullopt},
        {"one piece", "HTTP/1.1\r\n\r\n", std::nullopt},
        {"unknown version", "HTTP/3 200 OK\r\n\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = parseResponse(bytes(c.raw));
        ASSERT_EQ(response.has_value(), c.status.has_value());
        if (response) {
            EXPECT_EQ(response->status, *c.status);
        }
    }
}

TEST(RawMessageTest, FamiliesComeFromTheContentType) {
    const auto plain = parseResponse(bytes("HTTP/1.1 200 OK\r\n\r\nbytes"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->family, std::nullopt);
    EXPECT_EQ(plain->body.family(), Family::other);
    const auto json = parseResponse(bytes("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{}"));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->family, Family::json);
    EXPECT_EQ(json->body.family(), Family::json);
    EXPECT_EQ(json->body.size(), 2);
    const auto empty = parseResponse(bytes("HTTP/1.1 204 No Content\r\nContent-Type: application/json\r\n\r\n"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->body.isNone());
    EXPECT_EQ(empty->family, std::nullopt);
}

TEST(RawMessageTest, PrintedMessagesParseBack) {
    const Request request{"/submit?x=1", "POST", Version::http10, {{"Host", "a"}, {"Content-Type", "text/plain"}},
                          Body::inlineData({'h', 'i'}, Family::text), Family::text};
    const auto raw = request.rawData();
    const auto back = parseRequest(raw);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->rawData(), raw);
    EXPECT_EQ(back->body, request.body);
}

}  // namespace
}  // namespace tarn::HTTP
