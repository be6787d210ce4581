#include "App/Views/Announcements.h"

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/MainQueue.h"

namespace tarn {

void announce(const std::string& text) { ui::Accessibility::post(ui::AccessibilityNotification::announcement, text); }

std::string countText(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

struct ThrottledCount::State {
    std::function<std::string(std::size_t)> text;
    double interval;
    bool waiting = false;
    std::size_t pending = 0;
};

ThrottledCount::ThrottledCount(std::function<std::string(std::size_t)> text, double interval)
    : state_(std::make_shared<State>(State{std::move(text), interval})) {}

void ThrottledCount::add(std::size_t count) {
    if (count == 0) return;
    State& state = *state_;
    if (state.waiting) {
        state.pending += count;
        return;
    }
    announce(state.text(count));
    state.waiting = true;
    sayPendingLater(state_);
}

// Gone with its owner: what was pending then is not said.
void ThrottledCount::sayPendingLater(const std::shared_ptr<State>& state) {
    ui::MainQueue::shared().asyncAfter(state->interval, [weak = std::weak_ptr<State>(state)] {
        auto held = weak.lock();
        if (!held) return;
        if (held->pending == 0) {
            held->waiting = false;
            return;
        }
        announce(held->text(held->pending));
        held->pending = 0;
        sayPendingLater(held);
    });
}

}  // namespace tarn
