#pragma once
// The engine's one public class. A host builds it from an options dictionary, sets its delegate,
// starts it on the listener address of its options, may replace the options while it runs, and
// stops it. A Proxy serves one run: after stop() it cannot be started again.
//
//   auto proxy = wirepath::Proxy::make(foundation::parseJSON(text));
//   proxy->setDelegate(myDelegate);
//   proxy->start();      // throws std::system_error when the address is bad or the bind fails
//   ...
//   proxy->stop();
//
// The handlers of every connection hold the Proxy strongly while the server runs; releasing the
// host's reference neither stops the server nor frees it.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Platform/Foundation/Value.h"
#include "wirepath/ProxyDelegate.h"
#include "wirepath/ProxyOptions.h"

namespace wirepath {

class BlockingPool;
class EventLoopGroup;
class FileIO;
class SSLServerBuilder;
class TlsContext;

enum class ProxyLifecycleError {
    invalidListenerAddress = 1,  // listenerAddress is no IP literal
    invalidListenerPort,         // listenerPort outside 0 to 65535
    alreadyStopped,              // start() after stop(): a Proxy serves one run
};
const std::error_category& proxyLifecycleCategory();
std::error_code make_error_code(ProxyLifecycleError error);

class Proxy : public std::enable_shared_from_this<Proxy> {
public:
    using Options = ProxyOptions;
    enum class State { shutdown, listening };

    // The reserved pseudo-host: "GET http://wirepath.internal/ca.der" downloads the CA certificate,
    // and a CONNECT to it is refused.
    static constexpr std::string_view certificateDownloadHost = "wirepath.internal";
    static constexpr std::string_view certificateDownloadURI = "http://wirepath.internal/ca.der";

    // Loads (or creates and stores) the CA key first, then decodes the options; throws
    // foundation::DecodingError naming the key when they are refused.
    static std::shared_ptr<Proxy> make(const foundation::Value& options);
    ~Proxy();
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    // Binds and listens; returns once bound. Does nothing while listening. A failure leaves the
    // proxy stopped, so a later start() may bind.
    void start();
    // Shuts the engine's threads down, closing every connection; does nothing unless listening. Every
    // exchange under way ends first, as its client had it: upstream connections close first, so a request
    // not yet answered gets the proxy's 502 ("the proxy stopped") and a response under way ends early; then
    // client connections close. stop() returns once each of those exchanges has been reported (or
    // kStopReportLimit has passed), so the host has every report when it returns.
    void stop();
    static constexpr std::chrono::seconds kStopReportLimit{10};
    // Replaces the options whole, or throws and keeps them; open connections see the new record
    // from their next event on, and new upstream TLS connections verify (or not) and renegotiate
    // as the new record says. The listener address stays as it was at start.
    void update(const foundation::Value& options);
    std::optional<foundation::Value> encodedOptions() const;

    State state() const;
    // The address the listener is bound to, in the text form of log items, while listening.
    std::optional<std::string> listeningAddress() const;
    std::optional<std::uint16_t> listeningPort() const;

    std::shared_ptr<ProxyDelegate> delegate() const;
    void setDelegate(const std::shared_ptr<ProxyDelegate>& delegate);

    // The certificate authority's operations (see CertificateAuthority.h).
    static std::vector<std::uint8_t> caCertificateData();
    static std::vector<std::uint8_t> caPrivateKeyData();
    static void importCAPrivateKey(std::span<const std::uint8_t> der);
    static void resetCA();
    static std::filesystem::path caKeyPEMPath();
    static std::filesystem::path caKeyP12Path();

    // For the engine's handlers: the current record (read whole at each event), the shared TLS
    // objects, and file I/O on the proxy's one blocking thread.
    std::shared_ptr<const Options> options() const;
    // The upstream TLS client settings of the current options; a new context when they change.
    std::shared_ptr<const TlsContext> sslClientContext() const;
    const SSLServerBuilder& sslServerBuilder() const;
    FileIO& fileIO();
    // A token each exchange holds from its request head until it has been reported or given up; stop()
    // waits for them.
    std::shared_ptr<void> exchangeUnderway();
    // Body files share the size limit of the options (fileStorageMaxSize, in bytes; 0 or less: none):
    // answers how many of `requested` more bytes may still be kept, all of them until the bytes kept in
    // this run reach the limit, then none. The first answer that falls short tells the delegate
    // (didReachBodyFileLimit). Any thread.
    std::uint64_t admitBodyFileBytes(std::uint64_t requested);

private:
    struct Impl;
    explicit Proxy(std::unique_ptr<Impl> impl);
    // Logs a channel limit that cannot apply (below 1), once for each such value.
    void logChannelLimit(const Options& options);
    void endExchangesUnderway();
    std::unique_ptr<Impl> impl_;
};

}  // namespace wirepath

template <> struct std::is_error_code_enum<wirepath::ProxyLifecycleError> : std::true_type {};
