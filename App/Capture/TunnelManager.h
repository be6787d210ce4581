#pragma once
// The app's side of the packet tunnel: the one VPN configuration that routes HTTP and HTTPS to the local
// proxy at 127.0.0.1:8080, its installation, start with the options of the settings and the document, the
// options push to a running tunnel, and the status, broadcast as "updatedProxyStatus" (object: a Status).
//
// Main thread only. Several managers may live at once; only the one that started the running tunnel pushes
// option updates to it, so managers built from different documents never race with different records.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Capture/NetworkAccessCheck.h"
#include "App/MacLink/ConnectionStatus.h"
#include "App/Rules/Settings.h"
#include "App/Rules/TunnelOptions.h"
#include "Platform/NetworkExtension/NetworkExtension.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

class Document;

inline constexpr std::string_view updatedProxyStatus = "updatedProxyStatus";
inline constexpr std::string_view updatedProxyOptions = "updatedProxyOptions";
inline constexpr std::string_view updatedRewrites = "updatedRewrites";
inline constexpr std::string_view updatedLog = "updatedLog";
// The install guide found the proxy's authority untrusted; the object is why (a std::string).
inline constexpr std::string_view untrustedCertificateAuthority = "untrustedCertificateAuthority";
inline constexpr std::string_view updatedCookieJar = "updatedCookieJar";
inline constexpr std::string_view updatedSettings = "updatedSettings";

inline constexpr std::string_view tunnelProviderBundleIdentifier = "quillmoor.Tarnwick.Tunnel";

class TunnelManager final : public TunnelLink, public std::enable_shared_from_this<TunnelManager> {
public:
    struct TunnelStatus {
        std::shared_ptr<ne::TunnelProviderManager> manager;
        ne::VPNStatus vpnStatus = ne::VPNStatus::invalid;
        bool isReceiverEnabled = false;
    };
    // Installed with its tunnel status, or uninstalled (nothing).
    struct Status {
        std::optional<TunnelStatus> installed;
        bool isConnected() const { return installed && installed->vpnStatus == ne::VPNStatus::connected; }
    };

    class NoTunnelProviderManager : public std::runtime_error {
    public:
        NoTunnelProviderManager() : std::runtime_error("No VPN extension.") {}
    };

    // Success with the configuration, or the failure's description.
    using Result = std::variant<std::shared_ptr<ne::TunnelProviderManager>, std::string>;
    using Completion = std::function<void(const Result&)>;

    // Starts the initial load of the saved configurations.
    static std::shared_ptr<TunnelManager> make(const Settings& settings, std::shared_ptr<Document> document,
                                               bool isReceiverEnabled);
    ~TunnelManager() override;

    const Status& status() const { return status_; }

    // Enables and starts the tunnel. The completion runs once the outcome is known: success when the tunnel is
    // connected, else the failure's description: the platform's refusal at once, or why the tunnel did not
    // come up ("127.0.0.1:8080 is already in use") when it reports that it ended. A document that cannot be
    // written is refused before anything starts.
    void start(Completion completion);
    void install(Completion completion);
    void uninstall(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                   std::function<void()> completion);
    void updateStatus(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                      std::function<void(const Status&)> completion);
    static void postStatus(const Status& status);
    void sendOptions();
    // Stops the tunnel of the configuration when it is connected. First the capture reading the tunnel takes in
    // every event the tunnel still holds (the flush set by the capture of the manager that owns the running
    // tunnel); only then does the tunnel end, so exchanges finished before the stop reach the document.
    // `stopped` runs once the stop has been asked for (at once when the tunnel is not connected). Calls made
    // while a flush runs wait for it.
    void stopTunnel(std::function<void()> stopped = {});
    // Ends a start of this manager's that is under way without waiting for its answer: a start whose
    // configuration is still being saved does not start the tunnel, and one that is connecting is stopped. Its
    // completion answers so.
    void cancelStart();
    bool isStarting() const { return starting_ > 0 || pendingStart_.has_value() || !startsAfterStop_.empty(); }
    // Takes in what the tunnel still holds, then calls its argument; set by the capture reading this manager's
    // tunnel.
    using Flush = std::function<void(std::function<void()> done)>;
    void setFlush(Flush flush) { flush_ = std::move(flush); }
    // Whether this manager owns the running tunnel's capture: it started the tunnel, or whoever started it is
    // gone and this manager takes it over. At most one live manager owns it at a time.
    bool claimsRunningTunnel();
    static std::string_view statusTitle(const Status& status);
    TunnelOptions makeTunnelOptions() const;
    // The configuration every install saves.
    static std::shared_ptr<ne::TunnelProviderManager> makeTunnelProviderManager();

    // One HTTPS request through the local proxy (NetworkAccessCheck.h), on a thread of its own; the completion
    // runs there with the response, whatever its status, or the transport failure's description (an untrusted
    // certificate, no proxy, a timeout). Callers move to the main queue themselves.
    static void checkNetworkAccess(std::function<void(const NetworkAccessCheck::Result&)> completion);
    // What the check asks for and through which proxy; tests point it at a loopback origin.
    static NetworkAccessCheck& networkAccessCheck();

    // TunnelLink
    bool isTunnelConnected() const override { return status_.isConnected(); }
    bool sendProviderMessage(const foundation::Data& message,
                             std::function<void(std::optional<foundation::Data>)> reply) override;

private:
    struct Observer;
    TunnelManager(const Settings& settings, std::shared_ptr<Document> document, bool isReceiverEnabled);
    void didLoadManagers(const std::optional<std::vector<std::shared_ptr<ne::TunnelProviderManager>>>& managers,
                         Completion completion);
    void observeStatusChanges();
    void setInstalled(const std::shared_ptr<ne::TunnelProviderManager>& manager, bool post);
    // Starts the tunnel for the starts asked for while it stopped, once the stop has ended.
    void startAfterStop();
    // Completes the start in progress when its connection has connected or ended.
    void settleStart(const std::shared_ptr<ne::TunnelProviderSession>& session);

    struct PendingStart {
        std::shared_ptr<ne::TunnelProviderManager> manager;
        Completion completion;
    };

    const Settings& settings_;
    std::shared_ptr<Document> document_;
    bool isReceiverEnabled_;
    Status status_;
    std::shared_ptr<void> statusObservation_;
    std::optional<PendingStart> pendingStart_;
    std::shared_ptr<Observer> observer_;
    Flush flush_;
    // The stop under way (flushing first) and who waits for it.
    bool stopping_ = false;
    // Starts asked for whose configuration is being saved or whose tunnel is connecting, and whether they were
    // called off.
    int starting_ = 0;
    bool startCancelled_ = false;
    std::vector<std::function<void()>> stopWaiters_;
    // Starts asked for while a stop was under way, answered by the one start made when it has ended.
    std::vector<Completion> startsAfterStop_;
};

}  // namespace tarn
