#include "App/Requests/ResponseFramer.h"

#include <gtest/gtest.h>

#include "Support.h"

namespace tarn {
namespace {

using test::bytes;

struct Case {
    const char* name;
    const char* stream;
    bool isResponseToHead;
    std::optional<std::size_t> length;  // of the first response; nothing: only the end of the stream ends it
};

const Case kCases[] = {
    {"content length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcNEXT", false, 41},
    {"content length not yet complete", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", false, std::nullopt},
    {"zero length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 38},
    {"equal repeated lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1, 1\r\n\r\nx", false, 42},
    {"conflicting lengths run to the close", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nxy", false, std::nullopt},
    {"letters in the length run to the close", "HTTP/1.1 200 OK\r\nContent-Length: ab\r\n\r\n", false, std::nullopt},
    {"no length runs to the close", "HTTP/1.1 200 OK\r\n\r\nbody", false, std::nullopt},
    {"204 has no body", "HTTP/1.1 204 No Content\r\n\r\n", false, 27},
    {"304 has no body despite its length", "HTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", false, 48},
    {"interim response ends with its head", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n", false, 25},
    {"HEAD response has no body", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n", true, 38},
    {"chunked in any case", "HTTP/1.1 200 OK\r\nTransfer-Encoding: ChUnKeD\r\n\r\n3\r\nabc\r\n0\r\n\r\nX", false, 60},
    {"chunked with extension and trailer", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=1\r\nabc\r\n0\r\nT: 1\r\n\r\n", false, 70},
    {"chunked without its final blank line", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", false, std::nullopt},
    {"chunked cut inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nA\r\nabc", false, std::nullopt},
    {"chunked with a bad size runs to the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", false, std::nullopt},
    {"chunked last wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", false, 79},
    {"chunked not last runs to the close", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, gzip\r\nContent-Length: 1\r\n\r\nx", false, std::nullopt},
    {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, 37},
    {"no blank line yet", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", false, std::nullopt},
    {"not a response", "SSH-2.0-OpenSSH\r\n\r\n", false, std::nullopt},
};

TEST(ResponseFramerTest, FindsWhereTheFirstResponseEnds) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(completeResponseLength(bytes(c.stream), c.isResponseToHead), c.length);
    }
}

// Framing bugs live in the splits: no prefix of a response may pass for a whole one.
TEST(ResponseFramerTest, NoPrefixOfACompleteResponseIsComplete) {
    for (const auto& c : kCases) {
        if (!c.length) continue;
        SCOPED_TRACE(c.name);
        const auto stream = bytes(c.stream);
        for (std::size_t cut = 0; cut < *c.length; ++cut)
            EXPECT_EQ(completeResponseLength(std::span(stream.data(), cut), c.isResponseToHead), std::nullopt) << cut;
    }
}

}  // namespace
}  // namespace tarn
