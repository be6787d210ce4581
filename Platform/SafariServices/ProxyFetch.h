#pragma once
// One GET through an HTTP proxy, as the system's browser fetches while the VPN configuration's proxy settings
// route its web traffic: an http address goes to the proxy in absolute form; an https address through a CONNECT
// tunnel, with TLS verified against the system's trust store (OpenSSL's default paths: SSL_CERT_FILE and
// SSL_CERT_DIR name another) for the address's host. Redirects are followed, at most five.
//
// Runs on the main loop's Asio context (dispatch::mainContext()): the completion runs on the main thread, once,
// unless the fetch was cancelled first.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace safari {

struct ProxyAddress {
    // An IP address.
    std::string host = "127.0.0.1";
    std::uint16_t port = 8080;
    std::string text() const { return host + ":" + std::to_string(port); }
};

struct FetchedResponse {
    std::string url;  // where it came from, after redirects
    int status = 0;
    std::string reason;
    std::string contentType;  // as sent; empty when none was
    std::string contentDisposition;
    std::string body;
};

struct FetchFailure {
    enum class Kind {
        proxyNotRunning,   // nothing accepts connections at the proxy's address
        proxyRefused,      // the proxy would not open a tunnel to the address
        secureConnection,  // TLS failed: an untrusted or wrong certificate, a broken handshake
        tooLarge,
        timedOut,
        other,
    };
    Kind kind = Kind::other;
    std::string description;
};

using FetchResult = std::variant<FetchedResponse, FetchFailure>;

struct FetchOptions {
    ProxyAddress proxy;
    std::chrono::seconds timeout{30};  // for each step: connecting, each read and write
    std::size_t maxBodyBytes = std::size_t{32} << 20;
    int maxRedirects = 5;
};

class ProxyFetch {
public:
    using Completion = std::function<void(FetchResult)>;
    // Starts fetching `url` (http or https); a URL that cannot be fetched fails on a later turn.
    static std::shared_ptr<ProxyFetch> start(std::string url, FetchOptions options, Completion completion);
    virtual ~ProxyFetch() = default;
    // Stops the fetch; its completion is not called.
    virtual void cancel() = 0;
};

}  // namespace safari
