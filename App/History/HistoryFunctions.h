#pragma once
// Functions both WebSocket history screens share (the flattening and counting of channels is the model's,
// WebSocket::channelEntries and WebSocket::entryCounts).

#include <functional>

#include "App/Capture/TunnelManager.h"
#include "Platform/UI/ViewController.h"

namespace tarn {

// The completion a history screen hands to a tunnel start: nothing on success; on failure the OK alert titled
// "Error" with the failure's description.
void showTunnelStartFailure(const TunnelManager::Result& result, ui::ViewController& presenter);

// The inset changes of the compact lists around their sheets, as one animation of 0.3 seconds.
void animateWithDefaultDuration(const std::function<void()>& changes);

}  // namespace tarn
