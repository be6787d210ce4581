#pragma once
// Whether this machine trusts the local proxy's certificate authority for connections through the proxy, with or
// without the internet. The check asks the running proxy for its authority (the certificate download, a plain
// request to its reserved pseudo-host that it answers itself) and verifies that certificate against the system's
// trust store (OpenSSL's default verify paths: SSL_CERT_FILE and SSL_CERT_DIR name another store), the user's
// own trusted certificates, and the browsers' stores (NSS databases: Chromium's, each Firefox profile's, read
// with NSS's certutil); it is trusted when one of them trusts it. Every certificate the proxy presents when it intercepts TLS is issued by it, so the
// one verifies exactly when the others do. For those who want the network path checked too, an outside HTTPS
// address (`url`) is then requested through the proxy, which intercepts it, verified the same way and for its
// host. Blocking; the tunnel manager runs it on a thread of its own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Platform/Foundation/Value.h"

namespace tarn {

struct NetworkAccessCheck {
    // An HTTPS address to reach through the proxy after the authority was found trusted (a public site such as
    // "https://www.example.com/" needs the internet). None by default: $TARNWICK_NETWORK_CHECK_URL sets it.
    std::optional<std::string> url = defaultURL();
    static std::optional<std::string> defaultURL();
    // The proxy of the VPN configuration.
    std::string proxyHost = "127.0.0.1";
    std::uint16_t proxyPort = 8080;
    std::chrono::seconds timeout{60};
    // Where the user installs certificates to trust beside the system's, one PEM file each:
    // $XDG_DATA_HOME/tarnwick/trusted (else ~/.local/share/tarnwick/trusted). A missing folder trusts nothing more.
    std::filesystem::path userTrustDirectory = defaultUserTrustDirectory();
    static std::filesystem::path defaultUserTrustDirectory();

    // The home folder whose browsers' stores are read: Chromium's ~/.pki/nssdb and each Firefox profile's.
    std::filesystem::path home = defaultHome();
    static std::filesystem::path defaultHome();

    struct Response {
        int status = 0;
        foundation::Data data;
        // Which of the stores read trust the authority and which do not, for a person.
        std::string stores;
    };
    // The response to the outside address, whatever its status (without one, the proxy's answer with its
    // authority), or why the check failed: what the proxy did, or why the authority is not trusted.
    using Result = std::variant<Response, std::string>;

    Result run() const;
};

}  // namespace tarn
