#pragma once
// Polls the running tunnel for the events captured since the last poll: while its owner keeps it reading,
// a main-queue timer sends {"kind": {"events": {}}} every 0.2 s and each reply, decoded as a list of
// Events::Proxy, goes to `reading` on the thread the reply arrived on. Failures (a refused send, no reply, a
// reply that is not a list) are not retried; the next tick asks again. What a reply held that could not be read
// is told to `notRead`, so that the owner can say it was not kept. Replies are handed on in arrival order.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "App/Capture/TunnelManager.h"
#include "App/Model/Events.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

class TunnelReader : public std::enable_shared_from_this<TunnelReader> {
public:
    explicit TunnelReader(std::shared_ptr<TunnelManager> tunnelManager) : tunnelManager_(std::move(tunnelManager)) {}
    ~TunnelReader();

    std::function<void(std::vector<Events::Proxy>)> reading;
    // What a reply held that could not be read, on the thread the reply arrived on: the number of its events
    // left out, or, for a reply that did not read at all, none (how many it held is not known).
    std::function<void(std::optional<std::size_t>)> notRead;
    double timerInterval = 0.2;
    double timerTolerance = 0.1;

    // One poll; false when it could not be sent (the tunnel is not connected). `afterReading` runs on the main
    // queue once the reply has been handed to `reading`, with the number of events it held (none when no reply
    // came or it could not be read).
    bool readTunnel(std::function<void(std::optional<std::size_t>)> afterReading = {});
    // Hands the reply's events to `reading`; their number, none when there is no list.
    std::optional<std::size_t> didReceiveEvents(const std::optional<foundation::Data>& data);

    // A new repeating timer replaces the one held; at most one runs.
    void startReading();
    void stopReading();
    bool isReading() const { return timer_ != nullptr; }

private:
    std::shared_ptr<TunnelManager> tunnelManager_;
    std::shared_ptr<ui::Timer> timer_;
};

}  // namespace tarn
