#pragma once
// The app's rating prompt: asks the system for a review in a window scene at most once in 360 days, and only
// after the app has been launched at least 11 times.

#include "App/Rules/Settings.h"
#include "Platform/UI/Window.h"

namespace tarn {

void requestReviewIfNeeded(Settings& settings, ui::WindowScene& scene);

}  // namespace tarn
