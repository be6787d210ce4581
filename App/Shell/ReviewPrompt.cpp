#include "App/Shell/ReviewPrompt.h"

#include "App/Editor/Editor.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

void requestReviewIfNeeded(ui::WindowScene& scene, Settings& settings, std::int64_t now) {
    (void)scene;
    if (const auto last = settings.lastPromptedReview(); last && now - *last < reviewPromptInterval) return;
    if (settings.launchCount() < 11) return;
    settings.preferences().setInteger("lastPromptedReview", now);
    // The system's review request in that scene; whether it shows anything is the system's decision.
    ++ui::Application::shared().reviewRequests;
}

void requestReviewIfNeeded(ui::WindowScene& scene, Settings& settings) {
    requestReviewIfNeeded(scene, settings, currentTimestamp());
}

void scheduleReviewPrompt(Settings& settings) {
    ui::MainQueue::shared().asyncAfter(1.0, [&settings] {
        if (ui::WindowScene* scene = ui::Application::shared().foregroundActiveWindowScene()) {
            requestReviewIfNeeded(*scene, settings);
        }
    });
}

}  // namespace tarn
