#pragma once
// Log items: the engine's one way of telling its host what happened inside it.
// Each event has a fixed level, category and English text; the three enumerations encode as
// their bare integer raw values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Coding.h"

namespace wirepath {

enum class LogLevel : std::int64_t { debug = 0, info = 1, error = 2 };

// The group of an event, for hosts that treat groups alike. Derived from the event; no record stores it.
enum class LogCategory : std::int64_t { proxyStatus = 0, matchReplace = 1, channelLimit = 2, websocket = 3, other = 4 };

enum class LogEvent : std::int64_t {
    proxyStarted = 0,
    proxyStopped,
    receivedConnectRequest,
    receivedInitialRequest,
    connectorIncorrectState,
    requestWhileClosed,
    requestedCaCert,
    requestWithNoHost,
    cannotWriteCaCert,
    caCertResponse,
    cannotGenerateSSLCert,
    sniHostnameParsed,
    sniHostNameFallback,
    sniParsingInvalid,
    clientConnectionSuccess,
    clientConnectionFailed,
    sslClientConnectionSuccess,
    sslClientConnectionFailed,
    connectInBadState,
    passThroughUpgradeComplete,
    passThroughUpgradeFailed,
    httpUpgradeComplete,
    httpUpgradeFailed,
    httpsUpgradeComplete,
    httpsUpgradeFailed,
    proxiedUpstreamHttp,
    proxiedUpstreamHttps,
    proxiedUpstreamSocks,
    redirectedHost,
    redirectedPort,
    redirectedTLS,
    resolvedHost,
    matchedRequestForwarded,
    matchedRequestEdited,
    matchedRequestResponded,
    matchedRequestDropped,
    requestEditorIncorrectState,
    matchedResponseForwarded,
    matchedResponseEdited,
    matchedResponseDropped,
    responseEditorIncorrectState,
    interceptedRequest,
    interceptedResponse,
    requestInterceptorIncorrectState,
    responseInterceptorIncorrectState,
    sentLocalResponse,
    requestResponderIncorrectState,
    requestWriterIncorrectState,
    responseWriterIncorrectState,
    websocketUpgraded,
    websocketUpgradeFailed,
    websocketUpgraderIncorrectState,
    channelCountAtLimit,
    memoryUsageAtLimit,
    idleChannelClosed,
    transactionCoordinatorIncorrectState,
    tlsHandshakeFailed,
    noRemoteAddress,
    channelLimitIgnored,
    bodyFileNotWritten,
};

inline constexpr std::size_t logEventCount = 60;

// The event's fixed English text, category and level (constant lookups; texts are static).
std::string_view text(LogEvent event);
LogCategory category(LogEvent event);
LogLevel level(LogEvent event);

// An integer to its case, or nothing when no case has that raw value.
std::optional<LogLevel> logLevel(std::int64_t rawValue);
std::optional<LogCategory> logCategory(std::int64_t rawValue);
std::optional<LogEvent> logEvent(std::int64_t rawValue);

constexpr std::int64_t rawValue(LogLevel v) { return static_cast<std::int64_t>(v); }
constexpr std::int64_t rawValue(LogCategory v) { return static_cast<std::int64_t>(v); }
constexpr std::int64_t rawValue(LogEvent v) { return static_cast<std::int64_t>(v); }

// One log entry. `level` is always the level of `event`; `address` names what the event concerns, if anything.
struct LogItem {
    foundation::UUID uuid{};
    LogLevel level = LogLevel::debug;
    LogEvent event = LogEvent::proxyStarted;
    foundation::Date date{};
    std::optional<std::string> address{};

    // A fresh item for `event`: new identifier, the current date, the event's own level.
    static LogItem make(LogEvent event, std::optional<std::string> address = std::nullopt);

    void encode(foundation::KeyedEncoder& e) const;
    static LogItem decode(const foundation::KeyedDecoder& d);
};

}  // namespace wirepath

namespace foundation {

template <> struct EnumCases<wirepath::LogLevel> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{std::pair{wirepath::LogLevel::debug, std::string_view("debug")},
                                      std::pair{wirepath::LogLevel::info, std::string_view("info")},
                                      std::pair{wirepath::LogLevel::error, std::string_view("error")}};
};

template <> struct EnumCases<wirepath::LogCategory> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr std::array cases{std::pair{wirepath::LogCategory::proxyStatus, std::string_view("proxyStatus")},
                                      std::pair{wirepath::LogCategory::matchReplace, std::string_view("matchReplace")},
                                      std::pair{wirepath::LogCategory::channelLimit, std::string_view("channelLimit")},
                                      std::pair{wirepath::LogCategory::websocket, std::string_view("websocket")},
                                      std::pair{wirepath::LogCategory::other, std::string_view("other")}};
};

// Raw-integer coding needs only the enumerators; the names describe them in messages.
template <> struct EnumCases<wirepath::LogEvent> {
    static constexpr EnumForm form = EnumForm::rawInteger;
    static constexpr auto cases = [] {
        std::array<std::pair<wirepath::LogEvent, std::string_view>, wirepath::logEventCount> all{};
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = {static_cast<wirepath::LogEvent>(i), {}};
        return all;
    }();
};

}  // namespace foundation
