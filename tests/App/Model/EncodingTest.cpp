#include "App/Model/Encoding.h"

#include <gtest/gtest.h>

#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

namespace tarn::Encoding {
namespace {

using foundation::Data;

Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }
std::string text(const Data& d) { return std::string(d.begin(), d.end()); }

// windowBits: 15 zlib, -15 raw DEFLATE, 31 gzip.
Data deflated(const Data& input, int windowBits) {
    z_stream s{};
    EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Data out(deflateBound(&s, static_cast<uLong>(input.size())) + 32);
    s.next_in = const_cast<Bytef*>(input.data());
    s.avail_in = static_cast<uInt>(input.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

Data zstdWithSize(const Data& input) {
    Data out(ZSTD_compressBound(input.size()));
    const std::size_t n = ZSTD_compress(out.data(), out.size(), input.data(), input.size(), 3);
    out.resize(n);
    return out;
}

// Streamed compression leaves the content size out of the frame header.
Data zstdWithoutSize(const Data& input) {
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    Data out(ZSTD_compressBound(input.size()) + 64);
    ZSTD_inBuffer in{input.data(), input.size(), 0};
    ZSTD_outBuffer o{out.data(), out.size(), 0};
    EXPECT_EQ(ZSTD_compressStream2(context, &o, &in, ZSTD_e_end), 0u);
    ZSTD_freeCCtx(context);
    out.resize(o.pos);
    EXPECT_EQ(ZSTD_getFrameContentSize(out.data(), out.size()), ZSTD_CONTENTSIZE_UNKNOWN);
    return out;
}

Data brotli(const Data& input) {
    std::size_t size = BrotliEncoderMaxCompressedSize(input.size()) + 16;
    Data out(size);
    EXPECT_TRUE(BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, input.size(), input.data(), &size, out.data()));
    out.resize(size);
    return out;
}

Data operator+(Data a, const Data& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Data kText = bytes("The quick brown fox jumps over the lazy dog. The quick brown fox jumps again.\n");

TEST(EncodingTest, Dechunking) {
    struct Case {
        std::string_view name, body;
        std::optional<std::string_view> decoded;
    };
    const Case cases[] = {
        {"one chunk", "5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"extension", "5;ext=1\r\nhello\r\n0\r\n", "hello"},
        {"bytes after data unexamined", "5\r\nhelloXY0\r\n", "hello"},
        {"hex size", "1a\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\n", "abcdefghijklmnopqrstuvwxyz"},
        {"empty pieces dropped", ";5\r\nhello\r\n0\r\n", "hello"},
        {"trailers ignored", "2\r\nhi\r\n0\r\nX-Checksum: 1\r\n\r\n", "hi"},
        {"last chunk alone", "0\r\n", ""},
        {"no last chunk", "5\r\nhello", std::nullopt},
        {"cut after data", "5\r\nhello\r", std::nullopt},
        {"negative size", "-5\r\nhello\r\n0\r\n", std::nullopt},
        {"leading space", " 5\r\nhello\r\n0\r\n", std::nullopt},
        {"empty body", "", std::nullopt},
        {"lone LF", "5\nhello\n0\n", std::nullopt},
        {"size beyond 64 bits", "10000000000000000\r\nx\r\n", std::nullopt},
        {"largest size, no data", "7fffffffffffffff\r\nx\r\n0\r\n", std::nullopt},
        {"not ASCII", "5\xC3\xA9\r\nhello\r\n0\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = dechunked(bytes(c.body));
        ASSERT_EQ(out.has_value(), c.decoded.has_value());
        if (out) {
            EXPECT_EQ(text(*out), *c.decoded);
        }
    }
}

TEST(EncodingTest, EveryCodingDecodesWhatItsEncoderWrote) {
    Data large;
    for (int i = 0; i < 5000; ++i) large.insert(large.end(), kText.begin(), kText.end());
    struct Case {
        std::string_view name;
        Coding coding;
        Data encoded;
        Data decoded;
    };
    const Case cases[] = {
        {"gzip", Coding::gzip, deflated(large, 31), large},
        {"gzip members concatenate", Coding::gzip, deflated(kText, 31) + deflated(large, 31), kText + large},
        {"gzip reads zlib too", Coding::gzip, deflated(kText, 15), kText},
        {"raw deflate", Coding::deflate, deflated(large, -15), large},
        {"zlib-wrapped deflate", Coding::deflate, deflated(large, 15), large},
        {"br", Coding::br, brotli(large), large},
        {"zstd with its size", Coding::zstd, zstdWithSize(large), large},
        {"zstd without a size, over four times its input", Coding::zstd, zstdWithoutSize(large), large},
        {"zstd frames concatenate", Coding::zstd, zstdWithSize(kText) + zstdWithoutSize(kText), kText + kText},
        {"identity", Coding::identity, kText, kText},
        {"empty gzip", Coding::gzip, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            EXPECT_EQ(decode(c.encoded, c.coding), c.decoded);
        } catch (const Failure& failure) {
            ADD_FAILURE() << failure.what();
        }
    }
}

TEST(EncodingTest, MalformedTruncatedAndOversizedInputFail) {
    Data zeros(8 * 1024 * 1024, 0);
    const Data gzipBomb = deflated(zeros, 31);
    struct Case {
        std::string_view name;
        Coding coding;
        Data encoded;
        std::size_t cap;
    };
    const Data gz = deflated(kText, 31), br = brotli(kText), zs = zstdWithSize(kText), raw = deflated(kText, -15);
    const Case cases[] = {
        {"empty deflate", Coding::deflate, {}, defaultOutputCap},
        {"empty br", Coding::br, {}, defaultOutputCap},
        {"empty zstd", Coding::zstd, {}, defaultOutputCap},
        {"empty chunked", Coding::chunked, {}, defaultOutputCap},
        {"truncated gzip", Coding::gzip, Data(gz.begin(), gz.end() - 9), defaultOutputCap},
        {"gzip then garbage", Coding::gzip, gz + bytes("garbage"), defaultOutputCap},
        {"truncated raw deflate", Coding::deflate, Data(raw.begin(), raw.begin() + 10), defaultOutputCap},
        {"truncated br", Coding::br, Data(br.begin(), br.end() - 3), defaultOutputCap},
        {"truncated zstd", Coding::zstd, Data(zs.begin(), zs.end() - 3), defaultOutputCap},
        {"zstd garbage", Coding::zstd, bytes("not zstd at all"), defaultOutputCap},
        {"gzip bomb", Coding::gzip, gzipBomb, 1024 * 1024},
        {"deflate bomb", Coding::deflate, deflated(zeros, -15), 1024 * 1024},
        {"br bomb", Coding::br, brotli(zeros), 1024 * 1024},
        {"zstd bomb", Coding::zstd, zstdWithoutSize(zeros), 1024 * 1024},
        {"zstd declaring more than the cap", Coding::zstd, zstdWithSize(zeros), 1024 * 1024},
        {"chunked past the cap", Coding::chunked, bytes("5\r\nhello\r\n5\r\nworld\r\n0\r\n"), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(c.encoded, c.coding, c.cap);
            ADD_FAILURE() << "decoded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.error(), EncodingError::decodeError);
            EXPECT_STREQ(failure.what(), "Error decoding data.");
        }
    }
    // The same bomb under the default cap decodes in full: the cap is the only limit.
    EXPECT_EQ(decode(gzipBomb, Coding::gzip).size(), zeros.size());
}

HTTP::Response response(HeaderList headers, Data body) {
    return {200, HTTP::Version::http11, std::move(headers), HTTP::Body::inlineData(std::move(body), Family::text), {}};
}

std::string describe(const HeaderList& headers) {
    std::string out;
    for (const auto& h : headers) out += h.name + "=" + h.value + ";";
    return out;
}

TEST(EncodingTest, MessagesLoseTheHeadersOfWhatDecoded) {
    const Data gz = deflated(kText, 31);
    Data chunkedGzip = bytes(std::to_string(0) + "");
    {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", gz.size());
        chunkedGzip = bytes(size) + gz + bytes("\r\n0\r\n\r\n");
    }
    const std::string length = std::to_string(kText.size());
    struct Case {
        std::string_view name;
        HeaderList headers;
        Data body;
        std::string headersAfter;
        Data bodyAfter;
    };
    const Case cases[] = {
        {"chunked, then gzip", {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}}, chunkedGzip,
         "content-length=" + length + ";", kText},
        {"letter case of the value ignored", {{"Content-Encoding", "GZip"}, {"Content-Length", "1"}}, gz,
         "Content-Length=" + length + ";", kText},
        {"lists name no coding", {{"Content-Encoding", "gzip, br"}}, gz, "Content-Encoding=gzip, br;", gz},
        {"leading space names no coding", {{"Content-Encoding", " gzip"}}, gz, "Content-Encoding= gzip;", gz},
        {"x-gzip names no coding", {{"Content-Encoding", "x-gzip"}}, gz, "Content-Encoding=x-gzip;", gz},
        {"only the first header counts", {{"Content-Encoding", "identity"}, {"Content-Encoding", "gzip"}}, gz,
         "Content-Encoding=gzip;content-length=" + std::to_string(gz.size()) + ";", gz},
        {"a failure keeps header and bytes", {{"Content-Encoding", "br"}}, gz, "Content-Encoding=br;", gz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HTTP::Response decoded = decode(response(c.headers, c.body));
        EXPECT_EQ(describe(decoded.headers), c.headersAfter);
        ASSERT_NE(decoded.body.inlineBody(), nullptr);
        EXPECT_EQ(decoded.body.inlineBody()->bytes, c.bodyAfter);
        EXPECT_EQ(decoded.body.size(), static_cast<std::int64_t>(c.bodyAfter.size()));
        EXPECT_EQ(decoded.body.family(), Family::text);
    }
    EXPECT_TRUE(needsDecoding({{"transfer-encoding", "Chunked"}}));
    EXPECT_FALSE(needsDecoding({{"Content-Encoding", "gzip, br"}, {"Content-Type", "text/plain"}}));
    const HTTP::Response file{200, HTTP::Version::http11, {{"Content-Encoding", "gzip"}},
                              HTTP::Body::file({}, Family::other, 10), {}};
    EXPECT_EQ(decode(file).headers.size(), 1u);
}

}  // namespace
}  // namespace tarn::Encoding
