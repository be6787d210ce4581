#pragma once
// VPN configurations and packet-tunnel providers, as the app sees them.
//
// Saved configurations live in one JSON file under the user's configuration directory (owner-only, written
// atomically). A file that cannot be read (cut short, nested too deeply, a folder) is never overwritten: it is
// moved aside whole as "<file>.unreadable-<time>", which is said on standard error, and a fresh list begins.
// Every configuration has one connection, shared by all manager objects loaded for it. Starting a connection
// creates the provider registered for the configuration's provider bundle identifier and runs it in this
// process: the provider's calls (start, stop, messages) run one at a time on the connection's own queue. Status
// changes and the completions of load, save and remove arrive on the main queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/Foundation/Value.h"

namespace ne {

enum class VPNStatus { invalid, disconnected, connecting, connected, reasserting, disconnecting };

// A failure of the platform, with its user-facing description as what().
class VPNError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ProxyServer {
    std::string address;
    std::int64_t port = 0;
    bool authenticationRequired = false;
};

struct ProxySettings {
    bool httpEnabled = false;
    std::optional<ProxyServer> httpServer;
    bool httpsEnabled = false;
    std::optional<ProxyServer> httpsServer;
    std::vector<std::string> matchDomains;
    std::optional<std::vector<std::string>> exceptionList;
    bool excludeSimpleHostnames = false;
    bool autoProxyConfigurationEnabled = false;
    std::optional<std::string> proxyAutoConfigurationJavaScript;
};

struct TunnelProviderProtocol {
    std::string serverAddress;
    std::string providerBundleIdentifier;
    foundation::Object providerConfiguration;
    bool disconnectOnSleep = false;
    std::optional<ProxySettings> proxySettings;
};

// What hosts a tunnel. Completions may be called from any thread.
class PacketTunnelProvider {
public:
    virtual ~PacketTunnelProvider() = default;
    // Brings the tunnel up with the start options; the completion gets nothing on success, else the failure.
    virtual void startTunnel(const foundation::Object& options,
                             std::function<void(std::optional<std::string> error)> completion) = 0;
    virtual void stopTunnel(std::function<void()> completion) = 0;
    virtual void handleAppMessage(const foundation::Data& message,
                                  std::function<void(std::optional<foundation::Data>)> reply) = 0;
};

using ProviderFactory = std::function<std::shared_ptr<PacketTunnelProvider>()>;
void registerProvider(const std::string& bundleIdentifier, ProviderFactory factory);
void unregisterProvider(const std::string& bundleIdentifier);

class TunnelProviderSession {
public:
    struct State;
    explicit TunnelProviderSession(std::shared_ptr<State> state) : state_(std::move(state)) {}

    VPNStatus status() const;
    // When the connection last became connected; kept while it is connected or reasserting, none otherwise.
    std::optional<foundation::Date> connectedDate() const;
    const std::string& configurationIdentifier() const;
    // Throws VPNError when the configuration is not saved, not enabled or names no registered provider.
    // Does nothing unless the connection is disconnected (or invalid).
    void startVPNTunnel(const foundation::Object& options);
    void stopVPNTunnel();
    // False, and no reply, unless the connection is connected.
    bool sendProviderMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply);
    // Why the last start or run of the tunnel ended, as its provider reported it; nothing after a clean stop.
    // The completion runs on the main queue.
    void fetchLastDisconnectError(std::function<void(std::optional<VPNError>)> completion) const;

private:
    std::shared_ptr<State> state_;
};

class TunnelProviderManager {
public:
    using Managers = std::vector<std::shared_ptr<TunnelProviderManager>>;
    using LoadCompletion = std::function<void(std::optional<Managers>, std::optional<VPNError>)>;
    using Completion = std::function<void(std::optional<VPNError>)>;

    // A new configuration, not saved yet.
    TunnelProviderManager();

    std::string localizedDescription;
    bool isEnabled = false;
    std::optional<TunnelProviderProtocol> protocolConfiguration;

    const std::string& identifier() const { return identifier_; }

    static void loadAllFromPreferences(LoadCompletion completion);
    void saveToPreferences(Completion completion);
    void removeFromPreferences(Completion completion);
    std::shared_ptr<TunnelProviderSession> connection() const;

    // Where the configurations are saved: $XDG_CONFIG_HOME/tarnwick/vpn-configurations.json (or ~/.config/...).
    static std::filesystem::path preferencesFile();
    static void setPreferencesFile(std::filesystem::path file);

private:
    friend struct PreferencesAccess;
    std::string identifier_;
};

// Delivered on the main queue for each status change of any connection, while the returned token is held.
using StatusObserver = std::function<void(const std::shared_ptr<TunnelProviderSession>&)>;
std::shared_ptr<void> observeStatusChanges(StatusObserver observer);

}  // namespace ne
