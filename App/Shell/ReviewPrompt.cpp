#include "App/Shell/ReviewPrompt.h"

#include <chrono>

namespace tarn {

namespace {
constexpr std::int64_t promptInterval = 31'104'000;  // 360 days, in seconds
constexpr std::int64_t launchesBeforePrompt = 11;
}  // namespace

void requestReviewIfNeeded(Settings& settings, ui::WindowScene&) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    if (const auto last = settings.lastPromptedReview(); last && now - *last < promptInterval) return;
    if (settings.launchCount() < launchesBeforePrompt) return;
    settings.setLastPromptedReviewNow();
    ++ui::Application::shared().reviewRequests;
}

}  // namespace tarn
