#pragma once
// A message from the app to the running tunnel, as a binary property list: {"kind": {"<case>": {...}}}. Only
// `options` carries a payload, the tunnel options under "_0": {"kind": {"options": {"_0": {...}}}}.
// `stopProxy` stops the tunnel's proxy and answers once it has stopped, while the tunnel goes on answering
// `events`: every exchange the proxy ended on its way down can still be taken in before the tunnel stops.

#include <optional>

#include "App/Rules/TunnelOptions.h"
#include "Platform/Foundation/Value.h"

namespace tarn {

struct TunnelMessage {
    enum class Kind { certificateData, options, connectionStatus, events, reset, stopProxy };

    Kind kind = Kind::events;
    std::optional<TunnelOptions> options;  // present exactly for Kind::options

    static TunnelMessage events() { return {Kind::events, std::nullopt}; }
    static TunnelMessage stopProxy() { return {Kind::stopProxy, std::nullopt}; }
    static TunnelMessage withOptions(TunnelOptions options) { return {Kind::options, std::move(options)}; }

    foundation::Data encoded() const;
    // Throws foundation::DecodingError; the inner dictionary must hold exactly one case name.
    static TunnelMessage decode(const foundation::Data& data);
};

}  // namespace tarn
