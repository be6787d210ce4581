#include "App/History/HistoryFunctions.h"

#include "App/Views/Alerts.h"

namespace tarn {

void showTunnelStartFailure(const TunnelManager::Result& result, ui::ViewController& presenter) {
    if (const auto* failure = std::get_if<std::string>(&result))
        showAlert(presenter, "Error", *failure, ui::AlertController::Style::alert);
}

// The interface layer keeps state, not frames in flight: an animated change lands at once.
void animateWithDefaultDuration(const std::function<void()>& changes) { changes(); }

}  // namespace tarn
