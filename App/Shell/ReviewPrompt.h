#pragma once
// The App Store rating prompt. A few screens schedule it one second after they appear; it asks only from the
// eleventh launch on and at most once in 360 days, and counts a request whether or not the system shows one.

#include <cstdint>

#include "App/Rules/Settings.h"
#include "Platform/UI/Window.h"

namespace tarn {

// Seconds between two prompts.
inline constexpr std::int64_t reviewPromptInterval = 31'104'000;

// Asks for a rating in the scene when the launch count and the last prompt allow it, recording `now` (whole
// seconds since 1970) first.
void requestReviewIfNeeded(ui::WindowScene& scene, Settings& settings, std::int64_t now);
void requestReviewIfNeeded(ui::WindowScene& scene, Settings& settings);

// One second from now, on the main queue: the prompt in the foreground-active scene, when there is one.
void scheduleReviewPrompt(Settings& settings);

}  // namespace tarn
