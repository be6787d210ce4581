#include "Platform/UI/Gesture.h"

#include <algorithm>

#include "Platform/UI/Controls.h"
#include "Platform/UI/Modality.h"

namespace ui {

namespace {
const char* stateName(GestureRecognizer::State state) {
    switch (state) {
        case GestureRecognizer::State::possible: return "possible";
        case GestureRecognizer::State::began: return "began";
        case GestureRecognizer::State::changed: return "changed";
        case GestureRecognizer::State::ended: return "ended";
        case GestureRecognizer::State::cancelled: return "cancelled";
        case GestureRecognizer::State::failed: return "failed";
    }
    return "possible";
}

// The recognizers that see a touch on a view: its own, then its ancestors' (unless the view is a control).
template <class Recognizer>
std::vector<std::shared_ptr<GestureRecognizer>> recognizersFor(View& view, bool ownOnly) {
    std::vector<std::shared_ptr<GestureRecognizer>> found;
    for (View* v = &view; v; v = v->superview()) {
        for (const auto& recognizer : v->gestureRecognizers()) {
            if (recognizer->isEnabled && dynamic_cast<Recognizer*>(recognizer.get())) found.push_back(recognizer);
        }
        if (ownOnly) break;
    }
    return found;
}
}  // namespace

GestureRecognizer::GestureRecognizer(Responder* target, Selector action) { addTarget(target, std::move(action)); }

GestureRecognizer::GestureRecognizer(Handler handler) : handler_(std::move(handler)) {}

void GestureRecognizer::addTarget(Responder* target, Selector action) {
    targets_.push_back(Target{target, target == nullptr, std::move(action)});
}

void GestureRecognizer::encodeProperties(foundation::Object& p) const {
    if (!isEnabled) p.set("enabled", false);
    if (!cancelsTouchesInView) p.set("cancelsTouchesInView", false);
    if (state_ != State::possible) p.set("state", stateName(state_));
}

CGPoint GestureRecognizer::location(const View* in) const {
    View* own = view_.get();
    if (!own || !in || in == own) return location_;
    return own->convert(location_, in);
}

void GestureRecognizer::transition(State state, CGPoint locationInView) {
    auto keepAlive = weak_from_this().lock();
    state_ = state;
    location_ = locationInView;
    if (handler_) handler_(*this);
    for (const Target& t : std::vector(targets_)) {
        if (!t.targetsChain) {
            if (Responder* target = t.target.get()) target->perform(t.action, this);
        } else if (View* v = view_.get()) {
            if (Responder* target = v->targetForAction(t.action, this)) target->perform(t.action, this);
        }
    }
    if (state == State::ended || state == State::cancelled || state == State::failed) state_ = State::possible;
}

void DragInteraction::encodeProperties(foundation::Object& p) const {
    if (!isEnabled) p.set("enabled", false);
}

bool deliverTouch(View& view, CGPoint location, bool isControl) {
    // A touch never reaches what lies behind a modal presentation.
    if (!acceptsUserInput(view)) return false;
    auto keepAlive = view.weak_from_this().lock();
    bool proceeds = true;
    for (const auto& recognizer : recognizersFor<TapGestureRecognizer>(view, isControl)) {
        View* owner = recognizer->view();
        if (!owner) continue;
        recognizer->transition(GestureRecognizer::State::ended, view.convert(location, owner));
        if (recognizer->cancelsTouchesInView) proceeds = false;
    }
    return proceeds;
}

void userTap(View& view, CGPoint location) {
    if (view.isHiddenInHierarchy() || !view.isUserInteractionEnabled) return;
    deliverTouch(view, location, dynamic_cast<Control*>(&view) != nullptr);
}

void userLongPress(View& view, CGPoint location, const std::vector<CGPoint>& moves) {
    if (view.isHiddenInHierarchy() || !view.isUserInteractionEnabled || !acceptsUserInput(view)) return;
    auto keepAlive = view.weak_from_this().lock();
    for (const auto& recognizer : recognizersFor<LongPressGestureRecognizer>(view, false)) {
        View* owner = recognizer->view();
        if (!owner) continue;
        recognizer->transition(GestureRecognizer::State::began, view.convert(location, owner));
        CGPoint last = location;
        for (CGPoint move : moves) {
            recognizer->transition(GestureRecognizer::State::changed, view.convert(move, owner));
            last = move;
        }
        recognizer->transition(GestureRecognizer::State::ended, view.convert(last, owner));
    }
}

void userPressStep(View& view, PressPhase phase, CGPoint location) {
    if (phase == PressPhase::began && (view.isHiddenInHierarchy() || !view.isUserInteractionEnabled || !acceptsUserInput(view))) return;
    auto keepAlive = view.weak_from_this().lock();
    for (const auto& recognizer : recognizersFor<LongPressGestureRecognizer>(view, false)) {
        View* owner = recognizer->view();
        if (!owner) continue;
        const auto state = recognizer->state();
        const bool pressing = state == GestureRecognizer::State::began || state == GestureRecognizer::State::changed;
        // Steps of a press that never began (or already ended) are not the recognizer's.
        if (phase != PressPhase::began && !pressing) continue;
        const GestureRecognizer::State next = phase == PressPhase::began     ? GestureRecognizer::State::began
                                              : phase == PressPhase::changed ? GestureRecognizer::State::changed
                                              : phase == PressPhase::ended   ? GestureRecognizer::State::ended
                                                                             : GestureRecognizer::State::cancelled;
        recognizer->transition(next, view.convert(location, owner));
    }
}

std::vector<DragItem> userDrag(View& view, CGPoint location) {
    for (const auto& interaction : view.interactions()) {
        auto* drag = dynamic_cast<DragInteraction*>(interaction.get());
        if (!drag || !drag->isEnabled || !drag->delegate) continue;
        return drag->delegate->itemsForBeginningSession(*drag, DragSession{&view, location});
    }
    return {};
}

CGPoint DragSession::locationIn(const View& other) const {
    View* source = view.get();
    return source ? source->convert(location, &other) : location;
}

}  // namespace ui
