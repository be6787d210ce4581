#include "wirepath/LogItem.h"

#include <array>

namespace wirepath {

namespace {

struct EventFacts {
    LogCategory category;
    LogLevel level;
    std::string_view text;
};

using C = LogCategory;
using L = LogLevel;

// Indexed by raw value.
constexpr std::array<EventFacts, logEventCount> kEvents{{
    {C::proxyStatus, L::info, "Proxy enabled"},
    {C::proxyStatus, L::info, "Proxy disabled"},
    {C::other, L::debug, "Received CONNECT HTTP request"},
    {C::other, L::debug, "Received initial HTTP request"},
    {C::other, L::error, "Connector in incorrect state"},
    {C::other, L::error, "Channel received request while closed"},
    {C::other, L::info, "Received request for CA certificate"},
    {C::other, L::error, "Received request without Host header"},
    {C::other, L::error, "Error writing DER file for CA certificate"},
    {C::other, L::info, "Returned response with DER file for CA certificate"},
    {C::other, L::error, "Error generating TLS certificate for host name"},
    {C::other, L::debug, "Parsed hostname from SNI extension"},
    {C::other, L::debug, "Failed to parse hostname from SNI extension"},
    {C::other, L::debug, "Failed to parse data as TLS Client Hello"},
    {C::other, L::debug, "Connected client to remote server"},
    {C::other, L::error, "Failed to connect to remote server"},
    {C::other, L::debug, "Connected TLS client to remote server"},
    {C::other, L::error, "Failed to connect to remote server using TLS"},
    {C::other, L::error, "Remote channel connected in incorrect state"},
    {C::other, L::info, "Started to pass-through channel"},
    {C::other, L::error, "Failed to pass-through channel"},
    {C::other, L::info, "Started proxying HTTP channel"},
    {C::other, L::error, "Failed to proxy HTTP channel"},
    {C::other, L::info, "Started proxying HTTPS channel"},
    {C::other, L::error, "Failed to proxy HTTPS channel"},
    {C::other, L::info, "Connected via upstream HTTP proxy"},
    {C::other, L::info, "Connected via upstream HTTPS proxy"},
    {C::other, L::info, "Connected via upstream SOCKS proxy"},
    {C::other, L::info, "Redirected host"},
    {C::other, L::info, "Redirected port"},
    {C::other, L::info, "Redirected to TLS"},
    {C::other, L::info, "Resolved host"},
    {C::matchReplace, L::info, "Request matched and forwarded"},
    {C::matchReplace, L::info, "Request matched and edited"},
    {C::matchReplace, L::info, "Request matched and sent local response"},
    {C::matchReplace, L::info, "Request matched and dropped"},
    {C::other, L::error, "Request editor in incorrect state"},
    {C::matchReplace, L::info, "Response matched and forwarded"},
    {C::matchReplace, L::info, "Response matched and edited"},
    {C::matchReplace, L::info, "Response matched and dropped"},
    {C::other, L::error, "Response editor in incorrect state"},
    {C::other, L::info, "Intercepted request"},
    {C::other, L::info, "Intercepted response"},
    {C::other, L::error, "Request interceptor in incorrect state"},
    {C::other, L::error, "Response interceptor in incorrect state"},
    {C::other, L::debug, "Sent local response to request"},
    {C::other, L::error, "Request responder in incorrect state"},
    {C::other, L::error, "Request writer in incorrect state"},
    {C::other, L::error, "Response writer in incorrect state"},
    {C::websocket, L::info, "Started proxying WebSocket channel"},
    {C::websocket, L::error, "Failed to proxy WebSocket channel"},
    {C::other, L::error, "Websocket upgrader in incorrect state"},
    {C::channelLimit, L::debug, "Channel count at maximum limit"},
    {C::other, L::debug, "Memory usage at maximum limit"},
    {C::other, L::debug, "Idle channel closed"},
    {C::other, L::error, "Transaction coordinator in incorrect state"},
    {C::other, L::error, "Error during TLS handshake"},
    {C::other, L::error, "No remote address for channel"},
    {C::other, L::error, "Maximum channel count below 1 ignored"},
    {C::other, L::error, "Error writing body file"},
}};

const EventFacts& facts(LogEvent event) { return kEvents[static_cast<std::size_t>(event)]; }

}  // namespace

std::string_view text(LogEvent event) { return facts(event).text; }
LogCategory category(LogEvent event) { return facts(event).category; }
LogLevel level(LogEvent event) { return facts(event).level; }

std::optional<LogLevel> logLevel(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<LogLevel>(rawValue);
}

std::optional<LogCategory> logCategory(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue > 4) return std::nullopt;
    return static_cast<LogCategory>(rawValue);
}

std::optional<LogEvent> logEvent(std::int64_t rawValue) {
    if (rawValue < 0 || rawValue >= static_cast<std::int64_t>(logEventCount)) return std::nullopt;
    return static_cast<LogEvent>(rawValue);
}

LogItem LogItem::make(LogEvent event, std::optional<std::string> address) {
    return {.uuid = foundation::UUID(),
            .level = wirepath::level(event),
            .event = event,
            .date = foundation::Date::now(),
            .address = std::move(address)};
}

void LogItem::encode(foundation::KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("level", level);
    e.encode("event", event);
    e.encode("date", date);
    e.encodeIfPresent("address", address);
}

LogItem LogItem::decode(const foundation::KeyedDecoder& d) {
    return {.uuid = d.decode<foundation::UUID>("uuid"),
            .level = d.decode<LogLevel>("level"),
            .event = d.decode<LogEvent>("event"),
            .date = d.decode<foundation::Date>("date"),
            .address = d.decodeIfPresent<std::string>("address")};
}

}  // namespace wirepath
