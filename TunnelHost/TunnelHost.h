#pragma once
// The packet-tunnel provider: runs the engine in this process for the app's tunnel.
//
// On start it decodes the tunnel options from the start dictionary, creates the body-file directory (0700) when
// needed, builds a new Proxy from the options record and starts it; a failure (bad options, an address already
// in use) fails the start with its description. The engine's reports become Events::Proxy on a bounded queue
// that slows the engine down rather than drop them (EventQueue.h). Messages are answered one at a time:
// "events" hands over the queue as a binary property list, "options" updates the running proxy,
// "connectionStatus" answers how the link to a paired Mac fares (no link runs here: idle, or an error when the
// options name a receiver), "certificateData" answers the certificate authority's DER.
//
// Body files: the engine writes them into the data directory (removing only those no report will name), and they
// leave it only when a document takes them in. At a clean stop the host removes the files that only its own undelivered or dropped events named; it
// never touches the files of earlier runs or of other captures, which a saved project may still name.
//
// When the body files written in this run reach `fileStorageMaxSize` (the engine counts their bytes as they
// arrive and keeps no more past it), the proxy is switched off and an error-level log item saying so goes to the app with the next poll; the app then ends the tunnel, after taking
// in what the queue still holds. User notifications are posted, in the
// category "proxy", for the kinds the options switch on: errors, match-and-replace rules applied, the channel
// limit reached (at most one a second of each of these three), the receiver's status and the proxy's start and stop.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "App/MacLink/ConnectionStatus.h"
#include "App/Rules/TunnelOptions.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/NetworkExtension/NetworkExtension.h"
#include "TunnelHost/EventQueue.h"

namespace wirepath {
class Proxy;
}

namespace tarn {

class TunnelHost final : public ne::PacketTunnelProvider, public std::enable_shared_from_this<TunnelHost> {
public:
    struct Limits {
        std::size_t maxQueuedEvents = 200000;
        std::size_t maxQueuedBytes = std::size_t{512} * 1024 * 1024;
    };

    explicit TunnelHost(Limits limits) : limits_(limits) {}
    TunnelHost() : TunnelHost(Limits{}) {}
    ~TunnelHost() override;

    // Registers a factory of hosts under the tunnel's provider bundle identifier.
    static void registerAsProvider(Limits limits);
    static void registerAsProvider() { registerAsProvider(Limits{}); }

    void startTunnel(const foundation::Object& options, std::function<void(std::optional<std::string>)> completion) override;
    void stopTunnel(std::function<void()> completion) override;
    void handleAppMessage(const foundation::Data& message, std::function<void(std::optional<foundation::Data>)> reply) override;

    // For the engine's delegate, on the engine's threads. `enqueue` may wait for the next poll.
    void enqueue(Events::Proxy event);
    void bodyFileLimitReached(std::int64_t limit);
    void notify(const LogItem& item);

    // The queue of this run, for tests and the benchmark.
    std::shared_ptr<EventQueue> queue() const;

    // The notification kinds the options switch on.
    enum class NotificationKind { errors, matchReplace, channelLimit, receiverStatus, proxyStatus };

private:
    class Delegate;
    void switchOffForSize(std::int64_t limit);
    void post(NotificationKind kind, const std::string& body);
    void removeUndeliveredBodyFiles(const std::deque<Events::Proxy>& undelivered);

    Limits limits_;
    mutable std::mutex lock_;
    std::shared_ptr<wirepath::Proxy> proxy_;
    std::shared_ptr<Delegate> delegate_;
    std::shared_ptr<EventQueue> queue_;
    std::optional<TunnelOptions> options_;
    std::filesystem::path dataDirectory_;
    ConnectionStatus receiverStatus_{ConnectionStatus::Idle{}};
    bool switchedOff_ = false;
    std::chrono::steady_clock::time_point lastPosted_[5]{};
    // Stops the proxy away from the engine's own threads.
    dispatch::SerialQueue control_;
};

}  // namespace tarn
