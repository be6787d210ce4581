#include "wirepath/Transaction.h"

#include <gtest/gtest.h>

#include "GoldenJSON.h"
#include "Platform/Foundation/PropertyList.h"
#include "TransactionCoordinatorRecords.h"

namespace wirepath {
namespace {

using foundation::Data;
using foundation::DecodingErrorKind;
using foundation::Object;
using foundation::Value;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;

using Body = Transaction::Body;

constexpr std::string_view kFile = "transactions.json";

coordinator::Request postRequest(coordinator::Body body) {
    return {.head = {.method = "POST",
                     .uri = "/a?b=1",
                     .versionMajor = 1,
                     .versionMinor = 0,
                     .headers = {{"X-Dup", "1"}, {"Host", "a.com"}, {"x-dup", " 2 "}}},
            .trailer = std::vector<Header>{{"X-Checksum", "abc"}},
            .body = std::move(body)};
}

TEST(TransactionTest, RequestFromCoordinatorKeepsTheHeadAsReceived) {
    const Transaction::Metrics metrics{.countOfRequestBodyBytesSent = 0};
    const auto request = Transaction::Request::from(postRequest(coordinator::NotKept{}), metrics);
    EXPECT_EQ(request.uri, "/a?b=1");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.version, "1.0");
    ASSERT_EQ(request.headers.size(), 3u);  // the trailer stays out
    EXPECT_EQ(request.headers[0].name, "X-Dup");
    EXPECT_EQ(request.headers[2].name, "x-dup");
    EXPECT_EQ(request.headers[2].value, " 2 ");
    EXPECT_EQ(request.body, Body{Body::None{}});
}

coordinator::BufferedBody bufferedOf(const std::vector<std::string>& parts) {
    coordinator::BufferedBody body;
    for (const auto& part : parts) body.append(ByteBuffer::copyOf(part));
    return body;
}

// A body in memory reaches the host as the parts that arrived: large ones share their read buffers,
// small ones are copied together so they do not each hold a whole buffer.
TEST(TransactionTest, LargeBodyPartsAreHandedOnByReferenceSmallOnesGathered) {
    const ByteBuffer received = ByteBuffer::copyOf(std::string(10000, 'b'));
    const ByteBuffer large = received.slice(100, 8000);
    coordinator::BufferedBody body;
    body.append(large);
    for (int i = 0; i < 10; ++i) body.append(ByteBuffer::copyOf(std::string(100, static_cast<char>('0' + i))));
    body.append(ByteBuffer::copyOf(std::string(5000, 'c')));
    const Transaction::Metrics metrics{};
    auto converted = Transaction::Request::from(postRequest(body), metrics).body;
    const auto* memory = std::get_if<Body::InMemory>(&converted.content);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->bytes.slices().size(), 3u) << "the large part, the small ones together, the last large part";
    EXPECT_EQ(memory->bytes.slices()[0].bytes.get(), large.readableView().data()) << "kept by reference, not copied";
    EXPECT_EQ(memory->size, 8000 + 1000 + 5000);
    std::string expected = std::string(8000, 'b');
    for (int i = 0; i < 10; ++i) expected += std::string(100, static_cast<char>('0' + i));
    expected += std::string(5000, 'c');
    const Data whole = memory->bytes;
    EXPECT_TRUE(std::string(whole.begin(), whole.end()) == expected);
    EXPECT_TRUE(std::string(memory->bytes.begin(), memory->bytes.end()) == expected);
}

TEST(TransactionTest, BodiesConvertByWhereTheyWereKept) {
    const Transaction::Metrics metrics{.countOfRequestBodyBytesSent = 4096, .countOfResponseBodyBytesReceived = 9000};
    const foundation::UUID fileID;
    const struct {
        std::string_view name;
        coordinator::Body body;
        Body request;
        Body response;
    } cases[] = {
        {"the parts in order", bufferedOf({"he", "", "llo"}), Body{Body::InMemory{Data{'h', 'e', 'l', 'l', 'o'}, 5}},
         Body{Body::InMemory{Data{'h', 'e', 'l', 'l', 'o'}, 5}}},
        {"nothing readable is none, not empty data", bufferedOf({""}), Body{Body::None{}}, Body{Body::None{}}},
        {"file takes each direction's byte count", coordinator::FileWrite{fileID}, Body{Body::File{fileID, 4096}},
         Body{Body::File{fileID, 9000}}},
        {"not kept", coordinator::NotKept{}, Body{Body::None{}}, Body{Body::None{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Transaction::Request::from(postRequest(c.body), metrics).body, c.request);
        const coordinator::Response response{.head = {.status = 200}, .trailer = std::nullopt, .body = c.body};
        EXPECT_EQ(Transaction::Response::from(response, metrics).body, c.response);
    }
}

TEST(TransactionTest, ResponseFromCoordinatorKeepsStatusAndVersion) {
    const coordinator::Response record{
        .head = {.status = 299, .versionMajor = 1, .versionMinor = 1, .headers = {{"Server", "x"}}},
        .trailer = std::vector<Header>{{"Grpc-Status", "0"}},
        .body = coordinator::NotKept{}};
    const auto response = Transaction::Response::from(record, {});
    EXPECT_EQ(response.status, 299);
    EXPECT_EQ(response.version, "1.1");
    ASSERT_EQ(response.headers.size(), 1u);
}

TEST(TransactionTest, RoundTripGoldenTransactions) {
    const auto complete = expectRoundTrip<Transaction>(fixture(kFile, "complete"));
    ASSERT_TRUE(complete.response);
    EXPECT_EQ(complete.request.body, (Body{Body::InMemory{Data{'h', 'e', 'l', 'l', 'o'}, 5}}));
    EXPECT_EQ(complete.metrics.responseInterval, 1.25);
    const auto bare = expectRoundTrip<Transaction>(fixture(kFile, "withoutResponse"));
    EXPECT_FALSE(bare.response);
    EXPECT_FALSE(bare.metrics.requestStartDate || bare.metrics.localAddress || bare.metrics.networkProtocolName ||
                 bare.metrics.responseInterval);
}

// Hosts store what the delegate reports as binary property lists, with native data and dates.
TEST(TransactionTest, RoundTripsThroughABinaryPropertyList) {
    const Value golden = fixture(kFile, "complete");
    const Data plist = foundation::toBinaryPropertyList(foundation::encode(foundation::decode<Transaction>(golden)));
    const Value stored = foundation::parsePropertyList(plist);
    EXPECT_TRUE(stored.get<Object>()->find("request")->get<Object>()->find("body")->get<Object>()->find("data")
                    ->get<Object>()->find("_0")->get<Data>());
    EXPECT_EQ(foundation::toJSON(foundation::encode(foundation::decode<Transaction>(stored))),
              foundation::toJSON(golden));
}

TEST(TransactionTest, RejectsMissingKeysAndMalformedBodies) {
    const struct {
        std::string_view name;
        std::string_view json;
        test::ExpectedFailure failure;
    } cases[] = {
        {"both body cases", R"({"data":{"_0":"","_1":0},"none":{}})",
         {DecodingErrorKind::typeMismatch, {}, foundation::invalidNumberOfKeysDescription}},
        {"unknown body case", R"({"inline":{}})",
         {DecodingErrorKind::typeMismatch, {}, foundation::invalidNumberOfKeysDescription}},
        {"data without its size", R"({"data":{"_0":"aGk="}})", {DecodingErrorKind::keyNotFound, {"data", "_1"}}},
        {"file identifier not a UUID", R"({"file":{"_0":"nope","_1":1}})",
         {DecodingErrorKind::dataCorrupted, {"file", "_0"}}},
        {"bytes not base64", R"({"data":{"_0":"a","_1":1}})", {DecodingErrorKind::dataCorrupted, {"data", "_0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectDecodingFailure<Body>(c.json, c.failure);
    }
    expectDecodingFailure<Transaction::Metrics>(R"({"countOfRequestBodyBytesSent":0})",
                                                {DecodingErrorKind::keyNotFound, {"countOfResponseBodyBytesReceived"}});
    expectDecodingFailure<Transaction::Response>(R"({"status":200,"version":"1.1","headers":[]})",
                                                 {DecodingErrorKind::keyNotFound, {"body"}});
    expectDecodingFailure<Transaction>(
        R"({"request":{"uri":"/","method":"GET","version":"1.1","headers":[],"body":{"none":{}}},
            "metrics":{"countOfRequestBodyBytesSent":0,"countOfResponseBodyBytesReceived":0}})",
        {DecodingErrorKind::keyNotFound, {"target"}});
}

TEST(TransactionTest, NoneBodyIsAnEmptyContainerAndStrayPayloadKeysAreIgnored) {
    EXPECT_EQ(foundation::toJSON(foundation::encode(Body{Body::None{}})), R"({"none":{}})");
    EXPECT_EQ(foundation::decode<Body>(foundation::parseJSON(R"({"none":{"_0":1},"extra":{}})")), Body{Body::None{}});
}

}  // namespace
}  // namespace wirepath
