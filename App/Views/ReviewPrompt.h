#pragma once
// The app's rating prompt: asks the system for a review in a window scene at most once in 360 days, and only
// after the app has been launched at least 11 times. The time of a request is recorded whether or not the
// system shows anything. Several screens schedule it one second after they appear.

#include <cstdint>

#include "App/Rules/Settings.h"
#include "Platform/UI/Window.h"

namespace tarn {

void requestReviewIfNeeded(Settings& settings, ui::WindowScene& scene);
// The same at `now`, in whole seconds since 1970.
void requestReviewIfNeeded(Settings& settings, ui::WindowScene& scene, std::int64_t now);

// One second from now, on the main queue: the prompt in the foreground-active scene, when there is one.
void scheduleReviewPrompt(Settings& settings);

}  // namespace tarn
