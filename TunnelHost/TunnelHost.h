#pragma once
// The packet-tunnel provider: runs the engine in this process for the app's tunnel.
//
// On start it decodes the tunnel options from the start dictionary, creates the body-file directory (0700)
// and clears it of the files of earlier runs, builds a new Proxy from the options record and starts it; a
// failure (bad options, a bind that fails) fails the start. The engine's reports become Events::Proxy on a
// bounded queue. Messages are answered one at a time: "events" hands over the queue as a binary property list,
// "options" updates the running proxy, "connectionStatus" answers idle (no Mac link runs here),
// "certificateData" answers the certificate authority's DER. When the body files written in this run pass
// `fileStorageMaxSize`, the proxy is switched off.

#include <memory>
#include <mutex>
#include <optional>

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

    // For the engine's delegate.
    void enqueue(Events::Proxy event);
    void recordBodyFile(std::int64_t size);

private:
    class Delegate;
    void switchOffForSize();

    Limits limits_;
    std::mutex lock_;
    std::shared_ptr<wirepath::Proxy> proxy_;
    std::shared_ptr<Delegate> delegate_;
    std::unique_ptr<EventQueue> queue_;
    std::optional<TunnelOptions> options_;
    std::int64_t recordedBytes_ = 0;
    bool switchedOff_ = false;
    // Stops the proxy away from the engine's own threads.
    dispatch::SerialQueue control_;
};

}  // namespace tarn
