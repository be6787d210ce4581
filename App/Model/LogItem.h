#pragma once
// The engine's log items as the app receives them: same shape, keys and numbering as the engine's records,
// so an item the engine encodes decodes here unchanged.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace tarn {

enum class LogLevel { debug = 0, info = 1, error = 2 };

// What happened; stored as its number.
enum class LogEvent {
    proxyStarted = 0,
    proxyStopped = 1,
    receivedConnectRequest = 2,
    receivedInitialRequest = 3,
    connectorIncorrectState = 4,
    requestWhileClosed = 5,
    requestedCaCert = 6,
    requestWithNoHost = 7,
    cannotWriteCaCert = 8,
    caCertResponse = 9,
    cannotGenerateSSLCert = 10,
    sniHostnameParsed = 11,
    sniHostNameFallback = 12,
    sniParsingInvalid = 13,
    clientConnectionSuccess = 14,
    clientConnectionFailed = 15,
    sslClientConnectionSuccess = 16,
    sslClientConnectionFailed = 17,
    connectInBadState = 18,
    passThroughUpgradeComplete = 19,
    passThroughUpgradeFailed = 20,
    httpUpgradeComplete = 21,
    httpUpgradeFailed = 22,
    httpsUpgradeComplete = 23,
    httpsUpgradeFailed = 24,
    proxiedUpstreamHttp = 25,
    proxiedUpstreamHttps = 26,
    proxiedUpstreamSocks = 27,
    redirectedHost = 28,
    redirectedPort = 29,
    redirectedTLS = 30,
    resolvedHost = 31,
    matchedRequestForwarded = 32,
    matchedRequestEdited = 33,
    matchedRequestResponded = 34,
    matchedRequestDropped = 35,
    requestEditorIncorrectState = 36,
    matchedResponseForwarded = 37,
    matchedResponseEdited = 38,
    matchedResponseDropped = 39,
    responseEditorIncorrectState = 40,
    interceptedRequest = 41,
    interceptedResponse = 42,
    requestInterceptorIncorrectState = 43,
    responseInterceptorIncorrectState = 44,
    sentLocalResponse = 45,
    requestResponderIncorrectState = 46,
    requestWriterIncorrectState = 47,
    responseWriterIncorrectState = 48,
    websocketUpgraded = 49,
    websocketUpgradeFailed = 50,
    websocketUpgraderIncorrectState = 51,
    channelCountAtLimit = 52,
    memoryUsageAtLimit = 53,
    idleChannelClosed = 54,
    transactionCoordinatorIncorrectState = 55,
    tlsHandshakeFailed = 56,
    noRemoteAddress = 57,
    channelLimitIgnored = 58,
    bodyFileNotWritten = 59,
    // The app's own: the install guide found the proxy's certificate authority untrusted (why, as the address).
    certificateAuthorityNotTrusted = 60,
    // The app's own: the project's file could not be written (why, as the address), and a body could not be
    // copied into the project's "cache" folder (which, and why).
    projectNotSaved = 61,
    bodyNotCopied = 62
};

inline constexpr int logEventCount = 63;

std::optional<LogLevel> logLevelFromRawValue(std::int64_t raw);
std::optional<LogEvent> logEventFromRawValue(std::int64_t raw);
// The fixed English text the log console shows for an event.
std::string_view text(LogEvent event);

struct LogItem {
    foundation::UUID uuid;
    LogLevel level = LogLevel::info;
    LogEvent event = LogEvent::proxyStarted;
    foundation::Date date;
    std::optional<std::string> address;  // the host or address the event concerns, when there is one

    void encode(foundation::KeyedEncoder& e) const;
    static LogItem decode(const foundation::KeyedDecoder& d);
};

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::LogLevel> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{
        std::pair{tarn::LogLevel::debug, std::string_view("debug")},
        std::pair{tarn::LogLevel::info, std::string_view("info")},
        std::pair{tarn::LogLevel::error, std::string_view("error")},
    };
};

template <> struct foundation::EnumCases<tarn::LogEvent> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{
        std::pair{tarn::LogEvent::proxyStarted, std::string_view("proxyStarted")},
        std::pair{tarn::LogEvent::proxyStopped, std::string_view("proxyStopped")},
        std::pair{tarn::LogEvent::receivedConnectRequest, std::string_view("receivedConnectRequest")},
        std::pair{tarn::LogEvent::receivedInitialRequest, std::string_view("receivedInitialRequest")},
        std::pair{tarn::LogEvent::connectorIncorrectState, std::string_view("connectorIncorrectState")},
        std::pair{tarn::LogEvent::requestWhileClosed, std::string_view("requestWhileClosed")},
        std::pair{tarn::LogEvent::requestedCaCert, std::string_view("requestedCaCert")},
        std::pair{tarn::LogEvent::requestWithNoHost, std::string_view("requestWithNoHost")},
        std::pair{tarn::LogEvent::cannotWriteCaCert, std::string_view("cannotWriteCaCert")},
        std::pair{tarn::LogEvent::caCertResponse, std::string_view("caCertResponse")},
        std::pair{tarn::LogEvent::cannotGenerateSSLCert, std::string_view("cannotGenerateSSLCert")},
        std::pair{tarn::LogEvent::sniHostnameParsed, std::string_view("sniHostnameParsed")},
        std::pair{tarn::LogEvent::sniHostNameFallback, std::string_view("sniHostNameFallback")},
        std::pair{tarn::LogEvent::sniParsingInvalid, std::string_view("sniParsingInvalid")},
        std::pair{tarn::LogEvent::clientConnectionSuccess, std::string_view("clientConnectionSuccess")},
        std::pair{tarn::LogEvent::clientConnectionFailed, std::string_view("clientConnectionFailed")},
        std::pair{tarn::LogEvent::sslClientConnectionSuccess, std::string_view("sslClientConnectionSuccess")},
        std::pair{tarn::LogEvent::sslClientConnectionFailed, std::string_view("sslClientConnectionFailed")},
        std::pair{tarn::LogEvent::connectInBadState, std::string_view("connectInBadState")},
        std::pair{tarn::LogEvent::passThroughUpgradeComplete, std::string_view("passThroughUpgradeComplete")},
        std::pair{tarn::LogEvent::passThroughUpgradeFailed, std::string_view("passThroughUpgradeFailed")},
        std::pair{tarn::LogEvent::httpUpgradeComplete, std::string_view("httpUpgradeComplete")},
        std::pair{tarn::LogEvent::httpUpgradeFailed, std::string_view("httpUpgradeFailed")},
        std::pair{tarn::LogEvent::httpsUpgradeComplete, std::string_view("httpsUpgradeComplete")},
        std::pair{tarn::LogEvent::httpsUpgradeFailed, std::string_view("httpsUpgradeFailed")},
        std::pair{tarn::LogEvent::proxiedUpstreamHttp, std::string_view("proxiedUpstreamHttp")},
        std::pair{tarn::LogEvent::proxiedUpstreamHttps, std::string_view("proxiedUpstreamHttps")},
        std::pair{tarn::LogEvent::proxiedUpstreamSocks, std::string_view("proxiedUpstreamSocks")},
        std::pair{tarn::LogEvent::redirectedHost, std::string_view("redirectedHost")},
        std::pair{tarn::LogEvent::redirectedPort, std::string_view("redirectedPort")},
        std::pair{tarn::LogEvent::redirectedTLS, std::string_view("redirectedTLS")},
        std::pair{tarn::LogEvent::resolvedHost, std::string_view("resolvedHost")},
        std::pair{tarn::LogEvent::matchedRequestForwarded, std::string_view("matchedRequestForwarded")},
        std::pair{tarn::LogEvent::matchedRequestEdited, std::string_view("matchedRequestEdited")},
        std::pair{tarn::LogEvent::matchedRequestResponded, std::string_view("matchedRequestResponded")},
        std::pair{tarn::LogEvent::matchedRequestDropped, std::string_view("matchedRequestDropped")},
        std::pair{tarn::LogEvent::requestEditorIncorrectState, std::string_view("requestEditorIncorrectState")},
        std::pair{tarn::LogEvent::matchedResponseForwarded, std::string_view("matchedResponseForwarded")},
        std::pair{tarn::LogEvent::matchedResponseEdited, std::string_view("matchedResponseEdited")},
        std::pair{tarn::LogEvent::matchedResponseDropped, std::string_view("matchedResponseDropped")},
        std::pair{tarn::LogEvent::responseEditorIncorrectState, std::string_view("responseEditorIncorrectState")},
        std::pair{tarn::LogEvent::interceptedRequest, std::string_view("interceptedRequest")},
        std::pair{tarn::LogEvent::interceptedResponse, std::string_view("interceptedResponse")},
        std::pair{tarn::LogEvent::requestInterceptorIncorrectState, std::string_view("requestInterceptorIncorrectState")},
        std::pair{tarn::LogEvent::responseInterceptorIncorrectState, std::string_view("responseInterceptorIncorrectState")},
        std::pair{tarn::LogEvent::sentLocalResponse, std::string_view("sentLocalResponse")},
        std::pair{tarn::LogEvent::requestResponderIncorrectState, std::string_view("requestResponderIncorrectState")},
        std::pair{tarn::LogEvent::requestWriterIncorrectState, std::string_view("requestWriterIncorrectState")},
        std::pair{tarn::LogEvent::responseWriterIncorrectState, std::string_view("responseWriterIncorrectState")},
        std::pair{tarn::LogEvent::websocketUpgraded, std::string_view("websocketUpgraded")},
        std::pair{tarn::LogEvent::websocketUpgradeFailed, std::string_view("websocketUpgradeFailed")},
        std::pair{tarn::LogEvent::websocketUpgraderIncorrectState, std::string_view("websocketUpgraderIncorrectState")},
        std::pair{tarn::LogEvent::channelCountAtLimit, std::string_view("channelCountAtLimit")},
        std::pair{tarn::LogEvent::memoryUsageAtLimit, std::string_view("memoryUsageAtLimit")},
        std::pair{tarn::LogEvent::idleChannelClosed, std::string_view("idleChannelClosed")},
        std::pair{tarn::LogEvent::transactionCoordinatorIncorrectState, std::string_view("transactionCoordinatorIncorrectState")},
        std::pair{tarn::LogEvent::tlsHandshakeFailed, std::string_view("tlsHandshakeFailed")},
        std::pair{tarn::LogEvent::noRemoteAddress, std::string_view("noRemoteAddress")},
        std::pair{tarn::LogEvent::channelLimitIgnored, std::string_view("channelLimitIgnored")},
        std::pair{tarn::LogEvent::bodyFileNotWritten, std::string_view("bodyFileNotWritten")},
        std::pair{tarn::LogEvent::certificateAuthorityNotTrusted, std::string_view("certificateAuthorityNotTrusted")},
        std::pair{tarn::LogEvent::projectNotSaved, std::string_view("projectNotSaved")},
        std::pair{tarn::LogEvent::bodyNotCopied, std::string_view("bodyNotCopied")},
    };
};
