#include "App/MacLink/ConnectionStatus.h"

#include <array>

#include "Platform/Foundation/PropertyList.h"

namespace tarn {

using foundation::Value;

ConnectionStatus ConnectionStatus::decode(const foundation::Decoder& d) {
    static constexpr std::array<std::string_view, 4> names{"idle", "connecting", "connected", "error"};
    const auto c = foundation::decodeCase(d, names);
    if (c.name == "idle") return {Idle{}};
    if (c.name == "connecting") return {Connecting{}};
    if (c.name == "connected") return {Connected{}};
    return {Error{c.item<std::string>(0)}};
}

Value ConnectionStatus::encode() const {
    if (std::holds_alternative<Idle>(value)) return foundation::encodeCase("idle");
    if (std::holds_alternative<Connecting>(value)) return foundation::encodeCase("connecting");
    if (std::holds_alternative<Connected>(value)) return foundation::encodeCase("connected");
    return foundation::encodeCase("error", {std::get<Error>(value).text});
}

foundation::Data connectionStatusRequest() {
    return foundation::toBinaryPropertyList(foundation::Object{{"kind", foundation::encodeCase("connectionStatus")}});
}

std::optional<ConnectionStatus> decodeConnectionStatus(const foundation::Data& data) {
    try {
        return foundation::decode<ConnectionStatus>(foundation::parsePropertyList(data));
    } catch (const foundation::DecodingError&) {
        return std::nullopt;
    }
}

LinkStatusPoller::LinkStatusPoller(TunnelLink& link, std::function<void(const ConnectionStatus&)> applying, Clock now)
    : link_(link), applying_(std::move(applying)), now_(std::move(now)) {}

void LinkStatusPoller::pollStatus() {
    const auto now = now_();
    if (waiting_ && now - *waiting_ < replyTimeout) return;
    waiting_.reset();
    if (!link_.isTunnelConnected()) return;
    const std::uint64_t generation = ++generation_;
    const bool sent = link_.sendProviderMessage(
        connectionStatusRequest(), [this, generation, alive = std::weak_ptr(alive_)](std::optional<foundation::Data> reply) {
            if (alive.expired() || generation != generation_) return;
            waiting_.reset();
            if (!reply) return;
            if (auto status = decodeConnectionStatus(*reply)) applying_(*status);
        });
    if (sent) waiting_ = now;
}

}  // namespace tarn
