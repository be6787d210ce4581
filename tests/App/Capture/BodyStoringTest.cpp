#include "App/Capture/BodyStoring.h"

#include <sys/stat.h>
#include <zlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "CaptureTesting.h"

namespace tarn {
namespace {

namespace fs = std::filesystem;
using foundation::Data;

Data gzip(const Data& input) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    Data out(deflateBound(&stream, input.size()) + 32);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Data chunked(const Data& input) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", input.size());
    Data out = test::bytes(size);
    out.insert(out.end(), input.begin(), input.end());
    for (char c : std::string_view("\r\n0\r\n\r\n")) out.push_back(static_cast<std::uint8_t>(c));
    return out;
}

class BodyStoringTest : public ::testing::Test {
protected:
    void writeBody(const foundation::UUID& uuid, const Data& bytes) {
        fs::create_directories(cache.cacheURL());
        std::ofstream(cache.url(uuid), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    test::TemporaryDirectory directory;
    FileCache cache{directory / "data"};
};

TEST_F(BodyStoringTest, CodingsAreUndoneAndHeadersAdjusted) {
    const Data text = test::bytes("hello, decoded world");
    struct Case {
        const char* name;
        HeaderList headers;
        Data body;
        HeaderList expectedHeaders;
        Data expectedBody;
    };
    const std::vector<Case> cases{
        {"gzip keeps the content-length name's case", {{"Content-Encoding", "gzip"}, {"Content-Length", "1"}}, gzip(text),
         {{"Content-Length", "20"}}, text},
        {"capital coding names decode", {{"content-encoding", "GZIP"}}, gzip(text), {{"content-length", "20"}}, text},
        {"chunked then gzip", {{"Transfer-Encoding", "chunked"}, {"Content-Encoding", "gzip"}}, chunked(gzip(text)),
         {{"content-length", "20"}}, text},
        {"a list of codings is left alone", {{"Content-Encoding", "gzip, br"}}, text, {{"Content-Encoding", "gzip, br"}}, text},
        {"corrupt gzip stays as received", {{"Content-Encoding", "gzip"}}, text, {{"Content-Encoding", "gzip"}}, text},
    };
    for (const auto& c : cases) {
        auto response = test::okResponse(HTTP::Body::inlineData(c.body, Family::text), c.headers);
        const auto decoded = BodyStoring::decodeResponseBody(response, cache, 1000000);
        ASSERT_EQ(decoded.headers.size(), c.expectedHeaders.size()) << c.name;
        for (std::size_t i = 0; i < c.expectedHeaders.size(); ++i) {
            EXPECT_EQ(decoded.headers[i].name, c.expectedHeaders[i].name) << c.name;
            EXPECT_EQ(decoded.headers[i].value, c.expectedHeaders[i].value) << c.name;
        }
        ASSERT_TRUE(decoded.body.inlineBody()) << c.name;
        EXPECT_EQ(decoded.body.inlineBody()->bytes, c.expectedBody) << c.name;
        EXPECT_EQ(decoded.body.inlineBody()->size, static_cast<std::int64_t>(c.expectedBody.size())) << c.name;
    }
}

TEST_F(BodyStoringTest, InlineOrFileByLimitFamilyAndText) {
    struct Case {
        const char* name;
        Family family;
        Data bytes;
        std::optional<std::int64_t> limit;
        bool expectFile;
    };
    const Data binary{0xff, 0xfe, 0x00, 0x80};
    const std::vector<Case> cases{
        {"html below the limit", Family::html, Data(999, 'a'), 1000, false},
        {"html at the limit", Family::html, Data(1000, 'a'), 1000, true},
        {"no limit keeps text inline", Family::json, Data(5000, 'a'), std::nullopt, false},
        {"media that is not UTF-8", Family::media, binary, 1000, true},
        {"other that is UTF-8", Family::other, test::bytes("plain \xc3\xa9"), 1000, false},
        {"json whatever its bytes", Family::json, binary, 1000, false},
        {"empty bytes are text", Family::media, Data{}, 1000, false},
    };
    for (const auto& c : cases) {
        const auto body = BodyStoring::storeBody(c.bytes, c.family, static_cast<std::int64_t>(c.bytes.size()), cache, c.limit);
        EXPECT_EQ(body.fileBody() != nullptr, c.expectFile) << c.name;
        if (const auto* file = body.fileBody()) {
            EXPECT_EQ(cache.read(file->uuid), c.bytes) << c.name;
        }
    }
    struct stat info {};
    ASSERT_EQ(::stat(cache.cacheURL().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(BodyStoringTest, BodyFileThatCannotBeWrittenStaysInline) {
    fs::create_directories(directory / "blocked");
    FileCache unwritable(directory / "blocked" / "file-in-the-way");
    std::ofstream(unwritable.cacheURL()) << "not a directory";
    const Data binary{0xff, 0x00, 0xfe};
    const auto body = BodyStoring::storeBody(binary, Family::media, 3, unwritable, 1000);
    ASSERT_TRUE(body.inlineBody());
    EXPECT_EQ(body.inlineBody()->bytes, binary);
}

TEST_F(BodyStoringTest, ArrivedFileBodiesAreTakenInlineWhenSmallAndTextual) {
    const foundation::UUID small, large, missing;
    writeBody(small, Data(3000, '{'));
    writeBody(large, Data(5000, '{'));
    auto request = test::getRequest("/", HTTP::Body::file(small, Family::json, 3000));
    const auto taken = BodyStoring::decodeRequestBody(request, cache, 4000);
    ASSERT_TRUE(taken.body.inlineBody());
    EXPECT_EQ(taken.body.inlineBody()->size, 3000);
    EXPECT_FALSE(fs::exists(cache.url(small)));

    const auto kept = BodyStoring::decodeRequestBody(test::getRequest("/", HTTP::Body::file(large, Family::json, 5000)), cache, 4000);
    EXPECT_EQ(kept.body, HTTP::Body::file(large, Family::json, 5000));
    EXPECT_TRUE(fs::exists(cache.url(large)));

    EXPECT_THROW(BodyStoring::decodeRequestBody(test::getRequest("/", HTTP::Body::file(missing, Family::json, 10)), cache, 4000),
                 FileCache::CacheError);
}

TEST_F(BodyStoringTest, DecodedFileBodyReplacesItsSourceOnlyOnceStored) {
    const Data original(200000, 'z');
    const foundation::UUID compressed, corrupt;
    writeBody(compressed, gzip(original));
    writeBody(corrupt, test::bytes("not gzip at all"));
    const HeaderList headers{{"Content-Encoding", "gzip"}};

    auto decoded = BodyStoring::decodeResponseBody(
        test::okResponse(HTTP::Body::file(compressed, Family::text, 100), headers), cache, 1000);
    ASSERT_TRUE(decoded.body.fileBody());
    EXPECT_NE(decoded.body.fileBody()->uuid, compressed);
    EXPECT_EQ(cache.read(decoded.body.fileBody()->uuid), original);
    EXPECT_FALSE(fs::exists(cache.url(compressed)));

    // Nothing decodes: the original file and UUID stay.
    auto undecoded = BodyStoring::decodeResponseBody(
        test::okResponse(HTTP::Body::file(corrupt, Family::media, 15000), headers), cache, 1000);
    EXPECT_EQ(undecoded.body, HTTP::Body::file(corrupt, Family::media, 15000));
    EXPECT_TRUE(fs::exists(cache.url(corrupt)));
    EXPECT_EQ(undecoded.headers.size(), 1u);
}

}  // namespace
}  // namespace tarn
