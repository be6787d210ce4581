#pragma once
// The tunnel host listening on a given port instead of 8080, which other programs of the machine may hold.
// Register it under the tunnel's provider identifier:
//   ne::registerProvider(std::string(tunnelProviderBundleIdentifier), [port] { return std::make_shared<PortedTunnelHost>(port); });

#include <stdlib.h>

#include <memory>

#include "TunnelHost/TunnelHost.h"
#include "support/TemporaryDirectory.h"
#include "wirepath/CertificateAuthority.h"

namespace tarn::test {

class PortedTunnelHost final : public ne::PacketTunnelProvider {
public:
    explicit PortedTunnelHost(int port, TunnelHost::Limits limits = {})
        : port_(port), host_(std::make_shared<TunnelHost>(limits)) {
        last = host_;
    }
    // The host made last, to look at its event queue.
    static inline std::weak_ptr<TunnelHost> last;
    void startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) override {
        foundation::Object moved = options;
        foundation::Object proxyOptions = *moved.find("proxyOptions")->get<foundation::Object>();
        proxyOptions.set("listenerPort", std::int64_t{port_});
        moved.set("proxyOptions", proxyOptions);
        host_->startTunnel(moved, std::move(completion));
    }
    void stopTunnel(std::function<void()> completion) override { host_->stopTunnel(std::move(completion)); }
    void handleAppMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply) override {
        host_->handleAppMessage(message, std::move(reply));
    }

private:
    int port_;
    std::shared_ptr<TunnelHost> host_;
};

// Points the data and cache folders, and the certificate authority's key, at a temporary folder kept for the
// rest of the process, so that no run touches the user's own.
inline void useTemporaryHome() {
    static TemporaryDirectory home;
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    wirepath::CertificateAuthority::setDataDirectory(home / "ca");
}

}  // namespace tarn::test
