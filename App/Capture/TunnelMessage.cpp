#include "App/Capture/TunnelMessage.h"

#include <array>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"

namespace tarn {

namespace {

constexpr std::array<std::string_view, 6> caseNames{"certificateData", "options", "connectionStatus", "events", "reset", "stopProxy"};

}  // namespace

foundation::Data TunnelMessage::encoded() const {
    const auto name = caseNames[static_cast<std::size_t>(kind)];
    foundation::Value inner = kind == Kind::options && options
                                  ? foundation::encodeCase(name, {foundation::encode(*options)})
                                  : foundation::encodeCase(name);
    return foundation::toBinaryPropertyList(foundation::Object{{"kind", std::move(inner)}});
}

TunnelMessage TunnelMessage::decode(const foundation::Data& data) {
    const foundation::Value root = foundation::parsePropertyList(data);
    const foundation::Decoder top(root, {});
    const auto kindDecoder = top.keyed().at("kind");
    const auto decoded = foundation::decodeCase(kindDecoder, caseNames);
    TunnelMessage message;
    for (std::size_t i = 0; i < caseNames.size(); ++i)
        if (caseNames[i] == decoded.name) message.kind = static_cast<Kind>(i);
    if (message.kind == Kind::options) message.options = decoded.item<TunnelOptions>(0);
    return message;
}

}  // namespace tarn
