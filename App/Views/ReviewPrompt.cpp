#include "App/Views/ReviewPrompt.h"

#include <chrono>

#include "Platform/UI/MainQueue.h"

namespace tarn {

namespace {
constexpr std::int64_t promptInterval = 31'104'000;  // 360 days, in seconds
constexpr std::int64_t launchesBeforePrompt = 11;
}  // namespace

void requestReviewIfNeeded(Settings& settings, ui::WindowScene& scene) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    requestReviewIfNeeded(settings, scene, now);
}

void requestReviewIfNeeded(Settings& settings, ui::WindowScene&, std::int64_t now) {
    if (const auto last = settings.lastPromptedReview(); last && now - *last < promptInterval) return;
    if (settings.launchCount() < launchesBeforePrompt) return;
    settings.preferences().setInteger("lastPromptedReview", now);
    // The system's review request in that scene; whether it shows anything is the system's decision.
    ++ui::Application::shared().reviewRequests;
}

void scheduleReviewPrompt(Settings& settings) {
    ui::MainQueue::shared().asyncAfter(1.0, [&settings] {
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene()) {
            requestReviewIfNeeded(settings, *scene);
        }
    });
}

}  // namespace tarn
