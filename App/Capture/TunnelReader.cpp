#include "App/Capture/TunnelReader.h"

#include "App/Capture/TunnelMessage.h"
#include "Platform/Dispatch/Dispatch.h"

namespace tarn {

TunnelReader::~TunnelReader() { stopReading(); }

bool TunnelReader::readTunnel(std::function<void(std::optional<std::size_t>)> afterReading) {
    static const foundation::Data message = TunnelMessage::events().encoded();
    return tunnelManager_->sendProviderMessage(
        message, [self = shared_from_this(), afterReading = std::move(afterReading)](std::optional<foundation::Data> reply) {
            const auto count = self->didReceiveEvents(reply);
            if (afterReading) dispatch::asyncOnMain([afterReading, count] { afterReading(count); });
        });
}

std::optional<std::size_t> TunnelReader::didReceiveEvents(const std::optional<foundation::Data>& data) {
    if (!data) return std::nullopt;
    std::vector<Events::Proxy> events;
    try {
        auto reply = Events::decodePollReply(*data);
        if (reply.skippedCount > 0 && notRead) notRead(reply.skippedCount);
        events = std::move(reply.events);
    } catch (const foundation::DecodingError&) {
        if (notRead) notRead(std::nullopt);
        return std::nullopt;
    }
    const std::size_t count = events.size();
    if (reading) reading(std::move(events));
    return count;
}

void TunnelReader::startReading() {
    stopReading();
    timer_ = ui::Timer::scheduledTimer(timerInterval, true, [weak = weak_from_this()](ui::Timer&) {
        if (auto self = weak.lock()) self->readTunnel();
    });
    timer_->tolerance = timerTolerance;
}

void TunnelReader::stopReading() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

}  // namespace tarn
