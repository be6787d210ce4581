#include "RawMessageWriter.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

namespace raw = RawMessageWriter;

std::string text(const foundation::Data& data) { return std::string(data.begin(), data.end()); }

TEST(RawMessageWriterTest, Heads) {
    struct Case {
        const char* name;
        std::string written;
        std::string expected;
    };
    const Case cases[] = {
        {"a GET of the root", raw::writeRequestHead({"GET", "/", {1, 1}, {{"Host", "a.test"}, {"Accept", "*/*"}}}).toString(),
         "GET / HTTP/1.1\r\nHost: a.test\r\nAccept: */*\r\n\r\n"},
        {"an unknown method, the URI and header case as held",
         raw::writeRequestHead({"PURGE", "http://a.test/x?y=%20", {1, 0}, {{"x-Mixed", " spaced "}}}).toString(),
         "PURGE http://a.test/x?y=%20 HTTP/1.0\r\nx-Mixed:  spaced \r\n\r\n"},
        {"a known status keeps the origin's own reason",
         raw::writeResponseHead({{1, 0}, 404, "Gone Fishing", {}}).toString(), "HTTP/1.0 404 Gone Fishing\r\n\r\n"},
        {"an empty reason stays empty, as the origin sent it", raw::writeResponseHead({{1, 0}, 404, "", {}}).toString(),
         "HTTP/1.0 404 \r\n\r\n"},
        {"a reason unsafe on the wire gives way to the standard one",
         raw::writeResponseHead({{1, 1}, 404, "Gone\x7F", {}}).toString(), "HTTP/1.1 404 Not Found\r\n\r\n"},
        {"obs-text and tabs are safe", raw::writeResponseHead({{1, 1}, 200, "D\xC3\xA9j\xC3\xA0\tvu", {}}).toString(),
         "HTTP/1.1 200 D\xC3\xA9j\xC3\xA0\tvu\r\n\r\n"},
        {"an unknown status keeps its reason", raw::writeResponseHead({{1, 0}, 599, "Custom", {}}).toString(),
         "HTTP/1.0 599 Custom\r\n\r\n"},
        {"other versions are written in full", raw::writeResponseHead({{2, 0}, 200, "OK", {{"A", "1"}}}).toString(),
         "HTTP/2.0 200 OK\r\nA: 1\r\n\r\n"},
        {"the last chunk without trailers", raw::lastChunk(std::nullopt).toString(), "0\r\n\r\n"},
        {"the last chunk with trailers", raw::lastChunk(HttpHeaders{{"Digest", "x"}, {"B", "2"}}).toString(),
         "0\r\nDigest: x\r\nB: 2\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(RawMessageWriterTest, FramesAChunkWithoutCopyingIt) {
    ByteBuffer chunk = ByteBuffer::copyOf("abcdefghijklmnopqrstuvwxyz");
    auto framed = raw::frameChunk(chunk);
    EXPECT_EQ(framed[0].toString(), "1a\r\n");
    EXPECT_EQ(framed[1].readableView().data(), chunk.readableView().data());
    EXPECT_EQ(framed[2].toString(), "\r\n");
    EXPECT_EQ(raw::frameChunk(ByteBuffer::copyOf(std::string(4096, 'x')))[0].toString(), "1000\r\n");
}

TEST(RawMessageWriterTest, HeldMessages) {
    struct Case {
        const char* name;
        foundation::Data held;
        std::string expected;
    };
    const Case cases[] = {
        {"a chunked POST gets its length as the last header",
         raw::heldRequest({"POST", "/f", {1, 1}, {{"Transfer-Encoding", "chunked"}, {"Content-Length", "9"}, {"Host", "h"}}},
                          ByteBuffer::copyOf("abc")),
         "POST /f HTTP/1.1\r\nHost: h\r\ncontent-length: 3\r\n\r\nabc"},
        {"an empty body keeps its Content-Length in place",
         raw::heldResponse({{1, 1}, 204, "No Content", {{"Content-Length", "0"}, {"Server", "s"}}}, ByteBuffer{}),
         "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nServer: s\r\n\r\n"},
        {"a chunked response loses its transfer coding",
         raw::heldResponse({{1, 1}, 200, "OK", {{"transfer-encoding", "chunked"}}}, ByteBuffer::copyOf("hello")),
         "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(c.held), c.expected);
    }
}

}  // namespace
}  // namespace wirepath
