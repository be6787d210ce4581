#include "Platform/UI/Accessibility.h"

namespace ui {

namespace {
struct State {
    Accessibility::Listener listener;
    std::deque<std::string> announcements;
};

State& state() {
    static State shared;
    return shared;
}
}  // namespace

void Accessibility::post(AccessibilityNotification notification, const std::string& argument) {
    if (notification != AccessibilityNotification::announcement || argument.empty()) return;
    State& s = state();
    s.announcements.push_back(argument);
    while (s.announcements.size() > kept) s.announcements.pop_front();
    // Copied first: the listener may replace itself.
    if (Listener listener = s.listener) listener(argument);
}

void Accessibility::setListener(Listener listener) { state().listener = std::move(listener); }

const std::deque<std::string>& Accessibility::announcements() { return state().announcements; }

void Accessibility::clearAnnouncements() { state().announcements.clear(); }

}  // namespace ui
