#include "App/Model/LogItem.h"

namespace tarn {

std::optional<LogLevel> logLevelFromRawValue(std::int64_t raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<LogLevel>(raw);
}

std::optional<LogEvent> logEventFromRawValue(std::int64_t raw) {
    if (raw < 0 || raw >= logEventCount) return std::nullopt;
    return static_cast<LogEvent>(raw);
}

std::string_view text(LogEvent event) {
    switch (event) {
        case LogEvent::proxyStarted: return "Proxy enabled";
        case LogEvent::proxyStopped: return "Proxy disabled";
        case LogEvent::receivedConnectRequest: return "Received CONNECT HTTP request";
        case LogEvent::receivedInitialRequest: return "Received initial HTTP request";
        case LogEvent::connectorIncorrectState: return "Connector in incorrect state";
        case LogEvent::requestWhileClosed: return "Channel received request while closed";
        case LogEvent::requestedCaCert: return "Received request for CA certificate";
        case LogEvent::requestWithNoHost: return "Received request without Host header";
        case LogEvent::cannotWriteCaCert: return "Error writing DER file for CA certificate";
        case LogEvent::caCertResponse: return "Returned response with DER file for CA certificate";
        case LogEvent::cannotGenerateSSLCert: return "Error generating TLS certificate for host name";
        case LogEvent::sniHostnameParsed: return "Parsed hostname from SNI extension";
        case LogEvent::sniHostNameFallback: return "Failed to parse hostname from SNI extension";
        case LogEvent::sniParsingInvalid: return "Failed to parse data as TLS Client Hello";
        case LogEvent::clientConnectionSuccess: return "Connected client to remote server";
        case LogEvent::clientConnectionFailed: return "Failed to connect to remote server";
        case LogEvent::sslClientConnectionSuccess: return "Connected TLS client to remote server";
        case LogEvent::sslClientConnectionFailed: return "Failed to connect to remote server using TLS";
        case LogEvent::connectInBadState: return "Remote channel connected in incorrect state";
        case LogEvent::passThroughUpgradeComplete: return "Started to pass-through channel";
        case LogEvent::passThroughUpgradeFailed: return "Failed to pass-through channel";
        case LogEvent::httpUpgradeComplete: return "Started proxying HTTP channel";
        case LogEvent::httpUpgradeFailed: return "Failed to proxy HTTP channel";
        case LogEvent::httpsUpgradeComplete: return "Started proxying HTTPS channel";
        case LogEvent::httpsUpgradeFailed: return "Failed to proxy HTTPS channel";
        case LogEvent::proxiedUpstreamHttp: return "Connected via upstream HTTP proxy";
        case LogEvent::proxiedUpstreamHttps: return "Connected via upstream HTTPS proxy";
        case LogEvent::proxiedUpstreamSocks: return "Connected via upstream SOCKS proxy";
        case LogEvent::redirectedHost: return "Redirected host";
        case LogEvent::redirectedPort: return "Redirected port";
        case LogEvent::redirectedTLS: return "Redirected to TLS";
        case LogEvent::resolvedHost: return "Resolved host";
        case LogEvent::matchedRequestForwarded: return "Request matched and forwarded";
        case LogEvent::matchedRequestEdited: return "Request matched and edited";
        case LogEvent::matchedRequestResponded: return "Request matched and sent local response";
        case LogEvent::matchedRequestDropped: return "Request matched and dropped";
        case LogEvent::requestEditorIncorrectState: return "Request editor in incorrect state";
        case LogEvent::matchedResponseForwarded: return "Response matched and forwarded";
        case LogEvent::matchedResponseEdited: return "Response matched and edited";
        case LogEvent::matchedResponseDropped: return "Response matched and dropped";
        case LogEvent::responseEditorIncorrectState: return "Response editor in incorrect state";
        case LogEvent::interceptedRequest: return "Intercepted request";
        case LogEvent::interceptedResponse: return "Intercepted response";
        case LogEvent::requestInterceptorIncorrectState: return "Request interceptor in incorrect state";
        case LogEvent::responseInterceptorIncorrectState: return "Response interceptor in incorrect state";
        case LogEvent::sentLocalResponse: return "Sent local response to request";
        case LogEvent::requestResponderIncorrectState: return "Request responder in incorrect state";
        case LogEvent::requestWriterIncorrectState: return "Request writer in incorrect state";
        case LogEvent::responseWriterIncorrectState: return "Response writer in incorrect state";
        case LogEvent::websocketUpgraded: return "Started proxying WebSocket channel";
        case LogEvent::websocketUpgradeFailed: return "Failed to proxy WebSocket channel";
        case LogEvent::websocketUpgraderIncorrectState: return "Websocket upgrader in incorrect state";
        case LogEvent::channelCountAtLimit: return "Channel count at maximum limit";
        case LogEvent::memoryUsageAtLimit: return "Memory usage at maximum limit";
        case LogEvent::idleChannelClosed: return "Idle channel closed";
        case LogEvent::transactionCoordinatorIncorrectState: return "Transaction coordinator in incorrect state";
        case LogEvent::tlsHandshakeFailed: return "Error during TLS handshake";
        case LogEvent::noRemoteAddress: return "No remote address for channel";
        case LogEvent::channelLimitIgnored: return "Maximum channel count below 1 ignored";
        case LogEvent::bodyFileNotWritten: return "Error writing body file";
        case LogEvent::certificateAuthorityNotTrusted: return "Proxy certificate authority not trusted";
        case LogEvent::projectNotSaved: return "Error saving project";
        case LogEvent::bodyNotCopied: return "Error copying body into project";
    }
    return {};
}

void LogItem::encode(foundation::KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("level", level);
    e.encode("event", event);
    e.encode("date", date);
    e.encodeIfPresent("address", address);
}

LogItem LogItem::decode(const foundation::KeyedDecoder& d) {
    LogItem item;
    item.uuid = d.decode<foundation::UUID>("uuid");
    item.level = d.decode<LogLevel>("level");
    item.event = d.decode<LogEvent>("event");
    item.date = d.decode<foundation::Date>("date");
    item.address = d.decodeIfPresent<std::string>("address");
    return item;
}

}  // namespace tarn
