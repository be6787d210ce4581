#pragma once
// Reporting to the proxy's delegate. A log item is built only when a delegate is attached, and
// the delegate is held strongly for the length of the call.

#include <optional>
#include <string>

#include "wirepath/Proxy.h"

namespace wirepath {

inline void logEvent(const Proxy& proxy, LogEvent event, std::optional<std::string> address = std::nullopt) {
    if (auto delegate = proxy.delegate()) delegate->log(LogItem::make(event, std::move(address)));
}

}  // namespace wirepath
