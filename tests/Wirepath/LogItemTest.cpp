#include "wirepath/LogItem.h"

#include <gtest/gtest.h>

#include "GoldenJSON.h"

namespace wirepath {
namespace {

using foundation::DecodingErrorKind;
using test::expectDecodingFailure;
using test::expectRoundTrip;
using test::fixture;

using C = LogCategory;
using L = LogLevel;

struct EventRow {
    std::int64_t raw;
    LogEvent event;
    LogCategory category;
    LogLevel level;
    std::string_view text;
};

// Hosts show these texts and group by these categories; each row is fixed.
constexpr EventRow kEvents[] = {
    {0, LogEvent::proxyStarted, C::proxyStatus, L::info, "Proxy enabled"},
    {1, LogEvent::proxyStopped, C::proxyStatus, L::info, "Proxy disabled"},
    {2, LogEvent::receivedConnectRequest, C::other, L::debug, "Received CONNECT HTTP request"},
    {3, LogEvent::receivedInitialRequest, C::other, L::debug, "Received initial HTTP request"},
    {4, LogEvent::connectorIncorrectState, C::other, L::error, "Connector in incorrect state"},
    {5, LogEvent::requestWhileClosed, C::other, L::error, "Channel received request while closed"},
    {6, LogEvent::requestedCaCert, C::other, L::info, "Received request for CA certificate"},
    {7, LogEvent::requestWithNoHost, C::other, L::error, "Received request without Host header"},
    {8, LogEvent::cannotWriteCaCert, C::other, L::error, "Error writing DER file for CA certificate"},
    {9, LogEvent::caCertResponse, C::other, L::info, "Returned response with DER file for CA certificate"},
    {10, LogEvent::cannotGenerateSSLCert, C::other, L::error, "Error generating TLS certificate for host name"},
    {11, LogEvent::sniHostnameParsed, C::other, L::debug, "Parsed hostname from SNI extension"},
    {12, LogEvent::sniHostNameFallback, C::other, L::debug, "Failed to parse hostname from SNI extension"},
    {13, LogEvent::sniParsingInvalid, C::other, L::debug, "Failed to parse data as TLS Client Hello"},
    {14, LogEvent::clientConnectionSuccess, C::other, L::debug, "Connected client to remote server"},
    {15, LogEvent::clientConnectionFailed, C::other, L::error, "Failed to connect to remote server"},
    {16, LogEvent::sslClientConnectionSuccess, C::other, L::debug, "Connected TLS client to remote server"},
    {17, LogEvent::sslClientConnectionFailed, C::other, L::error, "Failed to connect to remote server using TLS"},
    {18, LogEvent::connectInBadState, C::other, L::error, "Remote channel connected in incorrect state"},
    {19, LogEvent::passThroughUpgradeComplete, C::other, L::info, "Started to pass-through channel"},
    {20, LogEvent::passThroughUpgradeFailed, C::other, L::error, "Failed to pass-through channel"},
    {21, LogEvent::httpUpgradeComplete, C::other, L::info, "Started proxying HTTP channel"},
    {22, LogEvent::httpUpgradeFailed, C::other, L::error, "Failed to proxy HTTP channel"},
    {23, LogEvent::httpsUpgradeComplete, C::other, L::info, "Started proxying HTTPS channel"},
    {24, LogEvent::httpsUpgradeFailed, C::other, L::error, "Failed to proxy HTTPS channel"},
    {25, LogEvent::proxiedUpstreamHttp, C::other, L::info, "Connected via upstream HTTP proxy"},
    {26, LogEvent::proxiedUpstreamHttps, C::other, L::info, "Connected via upstream HTTPS proxy"},
    {27, LogEvent::proxiedUpstreamSocks, C::other, L::info, "Connected via upstream SOCKS proxy"},
    {28, LogEvent::redirectedHost, C::other, L::info, "Redirected host"},
    {29, LogEvent::redirectedPort, C::other, L::info, "Redirected port"},
    {30, LogEvent::redirectedTLS, C::other, L::info, "Redirected to TLS"},
    {31, LogEvent::resolvedHost, C::other, L::info, "Resolved host"},
    {32, LogEvent::matchedRequestForwarded, C::matchReplace, L::info, "Request matched and forwarded"},
    {33, LogEvent::matchedRequestEdited, C::matchReplace, L::info, "Request matched and edited"},
    {34, LogEvent::matchedRequestResponded, C::matchReplace, L::info, "Request matched and sent local response"},
    {35, LogEvent::matchedRequestDropped, C::matchReplace, L::info, "Request matched and dropped"},
    {36, LogEvent::requestEditorIncorrectState, C::other, L::error, "Request editor in incorrect state"},
    {37, LogEvent::matchedResponseForwarded, C::matchReplace, L::info, "Response matched and forwarded"},
    {38, LogEvent::matchedResponseEdited, C::matchReplace, L::info, "Response matched and edited"},
    {39, LogEvent::matchedResponseDropped, C::matchReplace, L::info, "Response matched and dropped"},
    {40, LogEvent::responseEditorIncorrectState, C::other, L::error, "Response editor in incorrect state"},
    {41, LogEvent::interceptedRequest, C::other, L::info, "Intercepted request"},
    {42, LogEvent::interceptedResponse, C::other, L::info, "Intercepted response"},
    {43, LogEvent::requestInterceptorIncorrectState, C::other, L::error, "Request interceptor in incorrect state"},
    {44, LogEvent::responseInterceptorIncorrectState, C::other, L::error, "Response interceptor in incorrect state"},
    {45, LogEvent::sentLocalResponse, C::other, L::debug, "Sent local response to request"},
    {46, LogEvent::requestResponderIncorrectState, C::other, L::error, "Request responder in incorrect state"},
    {47, LogEvent::requestWriterIncorrectState, C::other, L::error, "Request writer in incorrect state"},
    {48, LogEvent::responseWriterIncorrectState, C::other, L::error, "Response writer in incorrect state"},
    {49, LogEvent::websocketUpgraded, C::websocket, L::info, "Started proxying WebSocket channel"},
    {50, LogEvent::websocketUpgradeFailed, C::websocket, L::error, "Failed to proxy WebSocket channel"},
    {51, LogEvent::websocketUpgraderIncorrectState, C::other, L::error, "Websocket upgrader in incorrect state"},
    {52, LogEvent::channelCountAtLimit, C::channelLimit, L::debug, "Channel count at maximum limit"},
    {53, LogEvent::memoryUsageAtLimit, C::other, L::debug, "Memory usage at maximum limit"},
    {54, LogEvent::idleChannelClosed, C::other, L::debug, "Idle channel closed"},
    {55, LogEvent::transactionCoordinatorIncorrectState, C::other, L::error, "Transaction coordinator in incorrect state"},
    {56, LogEvent::tlsHandshakeFailed, C::other, L::error, "Error during TLS handshake"},
    {57, LogEvent::noRemoteAddress, C::other, L::error, "No remote address for channel"},
    {58, LogEvent::channelLimitIgnored, C::other, L::error, "Maximum channel count below 1 ignored"},
    {59, LogEvent::bodyFileNotWritten, C::other, L::error, "Error writing body file"},
};

TEST(LogItemTest, EveryEventHasItsRawValueCategoryLevelAndText) {
    ASSERT_EQ(std::size(kEvents), logEventCount);
    for (const EventRow& row : kEvents) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(rawValue(row.event), row.raw);
        EXPECT_EQ(logEvent(row.raw), row.event);
        EXPECT_EQ(category(row.event), row.category);
        EXPECT_EQ(level(row.event), row.level);
        EXPECT_EQ(text(row.event), row.text);
    }
}

TEST(LogItemTest, RawValuesOutsideTheCasesGiveNothing) {
    EXPECT_EQ(logEvent(59), LogEvent::bodyFileNotWritten);
    EXPECT_FALSE(logEvent(60));
    EXPECT_FALSE(logEvent(-1));
    EXPECT_EQ(logLevel(2), LogLevel::error);
    EXPECT_FALSE(logLevel(3));
    EXPECT_EQ(logCategory(4), LogCategory::other);
    EXPECT_FALSE(logCategory(5));
}

TEST(LogItemTest, RoundTripsAsBareRawValues) {
    const LogItem item = expectRoundTrip<LogItem>(fixture("log-items.json", "withAddress"));
    EXPECT_EQ(item.event, LogEvent::channelCountAtLimit);
    EXPECT_EQ(item.level, LogLevel::debug);
    EXPECT_EQ(item.address, "[IPv4]127.0.0.1:52100");
    EXPECT_EQ(foundation::encode(LogCategory::websocket), foundation::Value(std::int64_t{3}));
}

TEST(LogItemTest, ItemWithoutAddressHasExactlyFourKeys) {
    const LogItem item = expectRoundTrip<LogItem>(fixture("log-items.json", "withoutAddress"));
    EXPECT_FALSE(item.address);
    const foundation::Value encoded = foundation::encode(LogItem::make(LogEvent::proxyStopped));
    EXPECT_EQ(encoded.get<foundation::Object>()->size(), 4u);
}

TEST(LogItemTest, RejectsRawValuesThatNameNoCase) {
    expectDecodingFailure<LogItem>(
        R"({"uuid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","level":0,"event":60,"date":1.5})",
        {DecodingErrorKind::dataCorrupted, {"event"}});
    expectDecodingFailure<LogItem>(
        R"({"uuid":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","level":3,"event":1,"date":1.5})",
        {DecodingErrorKind::dataCorrupted, {"level"}});
}

TEST(LogItemTest, MadeItemsCarryTheEventsLevelAndAFreshIdentity) {
    const LogItem first = LogItem::make(LogEvent::sentLocalResponse, "/index.html");
    const LogItem second = LogItem::make(LogEvent::matchedRequestResponded);
    EXPECT_EQ(first.level, LogLevel::debug);
    EXPECT_EQ(second.level, LogLevel::info);
    EXPECT_EQ(first.address, "/index.html");
    EXPECT_NE(first.uuid, second.uuid);
    EXPECT_LE(first.date, second.date);
}

}  // namespace
}  // namespace wirepath
