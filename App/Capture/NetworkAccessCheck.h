#pragma once
// One HTTPS request through the local proxy, to prove that this machine trusts the proxy's certificate
// authority: the proxy intercepts TLS for the check's host, so the request succeeds only when the certificate it
// presents verifies against the system's trust store (OpenSSL's default verify paths; SSL_CERT_FILE and
// SSL_CERT_DIR name another store) or the user's own trusted certificates, and names the host. Blocking; the
// tunnel manager runs it on a thread of its own.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "Platform/Foundation/Value.h"

namespace tarn {

struct NetworkAccessCheck {
    // A public HTTPS site that the proxy intercepts with its default options.
    std::string url = "https://www.example.com/";
    // The proxy of the VPN configuration.
    std::string proxyHost = "127.0.0.1";
    std::uint16_t proxyPort = 8080;
    std::chrono::seconds timeout{60};
    // Where the user installs certificates to trust beside the system's, one PEM file each:
    // $XDG_DATA_HOME/tarnwick/trusted (else ~/.local/share/tarnwick/trusted). A missing folder trusts nothing more.
    std::filesystem::path userTrustDirectory = defaultUserTrustDirectory();
    static std::filesystem::path defaultUserTrustDirectory();

    struct Response {
        int status = 0;
        foundation::Data data;
    };
    // The response, whatever its status, or the transport failure's description.
    using Result = std::variant<Response, std::string>;

    Result run() const;
};

}  // namespace tarn
