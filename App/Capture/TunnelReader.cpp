#include "App/Capture/TunnelReader.h"

#include "App/Capture/TunnelMessage.h"

namespace tarn {

TunnelReader::~TunnelReader() { stopReading(); }

void TunnelReader::readTunnel() {
    static const foundation::Data message = TunnelMessage::events().encoded();
    tunnelManager_->sendProviderMessage(message, [self = shared_from_this()](std::optional<foundation::Data> reply) {
        self->didReceiveEvents(reply);
    });
}

void TunnelReader::didReceiveEvents(const std::optional<foundation::Data>& data) {
    if (!data) return;
    std::vector<Events::Proxy> events;
    try {
        events = Events::decodePollReply(*data).events;
    } catch (const foundation::DecodingError&) {
        return;
    }
    if (reading) reading(std::move(events));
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
