#pragma once
// Notification names of the shell. Screens that observe one register a handler whose selector is the name
// followed by "With:". The names the capture code posts (updatedProxyStatus, updatedProxyOptions,
// updatedRewrites, updatedLog, updatedCookieJar) are declared beside their poster, TunnelManager.h.

#include <string_view>

namespace tarn {

// The editor appearance settings changed; the message viewers show their message again.
inline constexpr std::string_view updatedMessageEditor = "updatedMessageEditor";
// The scene's coordinate space, orientation or traits changed. Nothing observes it.
inline constexpr std::string_view windowDidResize = "windowDidResize";

}  // namespace tarn
