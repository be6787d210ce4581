#include "App/Model/HTTP.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace tarn::HTTP {
namespace {

using foundation::Object;
using foundation::Value;

const Object& object(const Value& v) { return *v.get<Object>(); }

TEST(HTTPTest, OptionalFieldsFollowTheirOwnRules) {
    Request request{"/", "GET", Version::http11, {}, Body::none(), std::nullopt};
    const Value encodedRequest = foundation::encode(request);
    ASSERT_TRUE(object(encodedRequest).contains("family"));
    EXPECT_TRUE(object(encodedRequest).find("family")->isNull());
    EXPECT_FALSE(object(encodedRequest).contains("target"));

    Response response{200, Version::http20, {}, Body::none(), std::nullopt};
    EXPECT_FALSE(object(foundation::encode(response)).contains("family"));

    Transaction transaction{request, std::nullopt, {"a", 80, false}, {}};
    const Value encoded = foundation::encode(transaction);
    EXPECT_TRUE(object(encoded).find("response")->isNull());
    const Transaction back = foundation::decode<Transaction>(encoded);
    EXPECT_FALSE(back.response);
    EXPECT_FALSE(back.request.family);

    Object withoutResponse = object(encoded);
    withoutResponse.erase("response");
    EXPECT_FALSE(foundation::decode<Transaction>(withoutResponse).response);
}

TEST(HTTPTest, BodyCountsOnlyCaseNames) {
    const Value file = Object{
        {"file", Object{{"_0", "0A0B0C0D-1111-4222-8333-444455556666"}, {"_1", "media"}, {"_2", std::int64_t{3}}}},
        {"other", Object{}}};
    const Body body = foundation::decode<Body>(file);
    ASSERT_NE(body.fileBody(), nullptr);
    EXPECT_EQ(body.fileBody()->family, Family::media);
    EXPECT_EQ(body.size(), 3);
    EXPECT_TRUE(foundation::decode<Body>(Object{{"none", Object{}}}).isNone());
}

TEST(HTTPTest, VersionsAreExactlyTheirRawTexts) {
    EXPECT_EQ(foundation::decode<Version>(Value("1.1")), Version::http11);
    for (const char* text : {"HTTP/1.1", "1.10", "2", ""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(foundation::decode<Version>(Value(text)), foundation::DecodingError);
        EXPECT_FALSE(versionFromRawValue(text));
    }
    EXPECT_EQ(foundation::encode(Version::http20), Value("2.0"));
}

TEST(HTTPTest, TargetsCompareHostsAsExactText) {
    const Target a{"Example.com", 443, true}, b{"example.com", 443, true};
    EXPECT_NE(a, b);
    EXPECT_EQ(a, (Target{"Example.com", 443, true}));
    const std::unordered_set<Target> targets{a, b, a};
    EXPECT_EQ(targets.size(), 2u);
}

TEST(HTTPTest, MetricsNeedOnlyTheirCounts) {
    const Metrics m = foundation::decode<Metrics>(
        Object{{"countOfRequestBodyBytesSent", std::int64_t{1}}, {"countOfResponseBodyBytesReceived", std::int64_t{2}}});
    EXPECT_EQ(m, (Metrics{.countOfRequestBodyBytesSent = 1, .countOfResponseBodyBytesReceived = 2}));
    EXPECT_THROW(foundation::decode<Metrics>(Object{{"countOfRequestBodyBytesSent", std::int64_t{1}}}),
                 foundation::DecodingError);
    // A whole interval is still written as a real.
    const Value encoded = foundation::encode(Metrics{.responseInterval = 2.0});
    EXPECT_NE(object(encoded).find("responseInterval")->get<double>(), nullptr);
}

}  // namespace
}  // namespace tarn::HTTP
