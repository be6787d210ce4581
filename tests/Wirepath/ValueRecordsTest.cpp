#include "wirepath/ValueRecords.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "GoldenJSON.h"

namespace wirepath {
namespace {

using foundation::DecodingErrorKind;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;

constexpr std::string_view kFile = "value-records.json";

TEST(ValueRecordsTest, RoundTripGoldenRecords) {
    const Target target = expectRoundTrip<Target>(fixture(kFile, "target"));
    EXPECT_EQ(target.port, 8443);
    EXPECT_TRUE(target.isSSL);
    expectRoundTrip<Header>(fixture(kFile, "header"));
    expectRoundTrip<KeyValuePair>(fixture(kFile, "keyValuePair"));
    expectRoundTrip<EnabledItem>(fixture(kFile, "enabledItem"));
    expectRoundTrip<HostResolution>(fixture(kFile, "hostResolution"));
    expectRoundTrip<SOCKSProxyConfiguration>(fixture(kFile, "socksProxy"));
    const auto proxy = expectRoundTrip<HTTPProxyConfiguration>(fixture(kFile, "httpProxy"));
    EXPECT_EQ(proxy.username, "alice");
    EXPECT_EQ(proxy.password, "s3cret");
    const auto metrics = expectRoundTrip<WebSocket::Metrics>(fixture(kFile, "webSocketMetrics"));
    EXPECT_EQ(metrics.closeDate, foundation::Date{787000012.5});
}

TEST(ValueRecordsTest, EmptyOptionalsAreLeftOutAndReadBackEmpty) {
    const auto bare = expectRoundTrip<HTTPProxyConfiguration>(fixture(kFile, "httpProxyWithoutCredentials"));
    EXPECT_FALSE(bare.username);
    EXPECT_FALSE(bare.password);
    const auto open = expectRoundTrip<WebSocket::Metrics>(fixture(kFile, "webSocketMetricsOpen"));
    EXPECT_FALSE(open.localAddress || open.localPort || open.remoteAddress || open.remotePort || open.closeDate);

    const auto nulls = foundation::decode<HTTPProxyConfiguration>(foundation::parseJSON(
        R"({"host":"p","port":1,"username":null,"password":null,"isAuthenticationEnabled":true,"isEnabled":true,"uuid":"x"})"));
    EXPECT_FALSE(nulls.username);
    EXPECT_FALSE(nulls.password);
}

TEST(ValueRecordsTest, RejectsMissingKeysAndWrongKinds) {
    expectDecodingFailure<HTTPProxyConfiguration>(R"({"host":"p","port":1,"isAuthenticationEnabled":false})",
                                                  {DecodingErrorKind::keyNotFound, {"isEnabled"}});
    expectDecodingFailure<Target>(R"({"host":"a","port":80.5,"isSSL":false})",
                                  {DecodingErrorKind::dataCorrupted, {"port"}});
    expectDecodingFailure<Target>(R"({"host":"a","port":80,"isSSL":1})", {DecodingErrorKind::typeMismatch, {"isSSL"}});
    expectDecodingFailure<WebSocket::Metrics>(R"({"localPort":1})", {DecodingErrorKind::keyNotFound, {"openDate"}});
}

TEST(ValueRecordsTest, PortsAreNotRangeChecked) {
    EXPECT_EQ(foundation::decode<Target>(foundation::parseJSON(R"({"host":"a","port":70000,"isSSL":false})")).port,
              70000);
}

TEST(ValueRecordsTest, EnabledItemEqualityAndHashCoverBothFields) {
    const EnabledItem on{"*.a.com", true}, off{"*.a.com", false};
    EXPECT_NE(on, off);
    EXPECT_EQ(on, (EnabledItem{"*.a.com", true}));
    const std::unordered_set<EnabledItem> set{on, off, EnabledItem{"*.a.com", true}};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace wirepath
