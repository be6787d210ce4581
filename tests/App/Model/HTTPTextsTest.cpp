// Head texts, raw bytes, reason phrases and summaries printed from the HTTP records.
#include <gtest/gtest.h>

#include "App/Model/HTTP.h"

namespace tarn::HTTP {
namespace {

std::string text(const foundation::Data& d) { return std::string(d.begin(), d.end()); }

TEST(HTTPTextsTest, RequestHeadAndRawData) {
    const Request r{"/a", "GET", Version::http11, {{"Host", "x"}, {"Accept", "*/*"}}, Body::none(), {}};
    EXPECT_EQ(r.headText(), "GET /a HTTP/1.1\r\nHost: x\r\nAccept: */*");
    EXPECT_EQ(text(r.rawData()), "GET /a HTTP/1.1\r\nHost: x\r\nAccept: */*\r\n\r\n");

    const Request bare{"/", "get", Version::http10, {}, Body::none(), {}};
    EXPECT_EQ(bare.headText(), "get / HTTP/1.0\r\n");
    EXPECT_EQ(text(bare.rawData()), "get / HTTP/1.0\r\n\r\n\r\n");

    const Request inlineBody{"/p", "POST", Version::http11, {{"A", "b"}}, Body::inlineData({'h', 'i'}, Family::text), {}};
    EXPECT_EQ(text(inlineBody.rawData()), "POST /p HTTP/1.1\r\nA: b\r\n\r\nhi");

    const Request fileBody{"/p", "POST", Version::http11, {{"A", "b"}}, Body::file({}, Family::other, 5), {}};
    EXPECT_EQ(text(fileBody.rawData()), "POST /p HTTP/1.1\r\nA: b");
    EXPECT_EQ(text(fileBody.rawData(foundation::Data{'f', 'i', 'l', 'e'})), "POST /p HTTP/1.1\r\nA: b\r\n\r\nfile");
    EXPECT_EQ(text(fileBody.rawData(std::nullopt)), "POST /p HTTP/1.1\r\nA: b");
}

TEST(HTTPTextsTest, StatusLines) {
    struct Case {
        std::int64_t status;
        Version version;
        std::string_view statusLine;
    };
    const Case cases[] = {
        {200, Version::http20, "HTTP/2 200 OK"},
        {404, Version::http11, "HTTP/1.1 404 NOT FOUND"},
        {418, Version::http11, "HTTP/1.1 418 I'M A TEAPOT"},
        {299, Version::http11, "HTTP/1.1 299 "},
        {414, Version::http30, "HTTP/3 414 REQUEST-URI TOO LONG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const Response r{c.status, c.version, {}, Body::none(), {}};
        EXPECT_EQ(r.headText(), std::string(c.statusLine) + "\r\n");
    }
    for (std::int64_t status : {99, 306, 420, 599}) EXPECT_EQ(reasonPhrase(status), "") << status;
    EXPECT_EQ(reasonPhrase(511), "Network Authentication Required");
}

TEST(HTTPTextsTest, SummaryJoinsSizeAndTime) {
    const Request get{"/", "GET", Version::http11, {}, Body::none(), {}};
    const auto summary = [&](std::optional<Response> response, std::optional<double> interval) {
        Transaction t{get, std::move(response), {"h", 80, false}, {}};
        t.metrics.responseInterval = interval;
        return t.summaryText();
    };
    const Response sized{200, Version::http11, {}, Body::file({}, Family::other, 1234), {}};
    const Response one{200, Version::http11, {}, Body::inlineData({'x'}, Family::text), {}};
    const Response empty{204, Version::http11, {}, Body::none(), {}};
    EXPECT_EQ(summary(sized, 0.0456), "1,234 bytes \u2022 45 ms");
    EXPECT_EQ(summary(one, std::nullopt), "1 bytes");
    EXPECT_EQ(summary(std::nullopt, std::nullopt), "");
    EXPECT_EQ(summary(empty, 0.25), "250 ms");
}

TEST(HTTPTextsTest, RequestTests) {
    const auto request = [](std::string method, std::string uri, Body body, HeaderList headers = {}) {
        return Request{std::move(uri), std::move(method), Version::http11, std::move(headers), std::move(body), {}};
    };
    EXPECT_TRUE(request("GET", "/search?q=1", Body::none()).hasParameters());
    EXPECT_TRUE(request("POST", "/submit", Body::inlineData({'a'}, Family::form)).hasParameters());
    EXPECT_FALSE(request("GET", "/index", Body::none()).hasParameters());

    EXPECT_TRUE(request("post", "/", Body::none()).needsContentLength());
    EXPECT_TRUE(request("PUT", "/", Body::none()).needsContentLength());
    EXPECT_FALSE(request("POST", "/", Body::none(), {{"Transfer-Encoding", "chunked"}}).needsContentLength());
    EXPECT_FALSE(request("PATCH", "/", Body::none()).needsContentLength());

    EXPECT_EQ(pathWithoutQuery("/a/b?c=1?d"), "/a/b");
    EXPECT_EQ(pathWithoutQuery("/a/b"), "/a/b");
    EXPECT_EQ(pathWithoutQuery("?x"), "");
}

}  // namespace
}  // namespace tarn::HTTP
