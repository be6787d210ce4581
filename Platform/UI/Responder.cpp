#include "Platform/UI/Responder.h"

namespace ui {

namespace detail {
void firstResponderChanged(Responder* previous, Responder* next);
}

namespace {
Weak<Responder> currentFirstResponder;
// Set while the first responder passes from one responder to another, so the one leaving does not report a
// moment without a first responder.
bool switchingFirstResponder = false;
}

Responder* firstResponder() { return currentFirstResponder.get(); }

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    Responder* previous = currentFirstResponder.get();
    if (previous) {
        switchingFirstResponder = true;
        const bool resigned = previous->resignFirstResponder();
        switchingFirstResponder = false;
        if (!resigned) return false;
    }
    currentFirstResponder = this;
    // What a responder draws follows whether it is the first one (a field's caret): the one leaving marks as
    // it resigns, this one here.
    markChanged();
    detail::firstResponderChanged(previous, this);
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    currentFirstResponder = nullptr;
    markChanged();
    if (!switchingFirstResponder) detail::firstResponderChanged(this, nullptr);
    return true;
}

bool Responder::isFirstResponder() const { return currentFirstResponder.get() == this; }

bool Responder::canPerformAction(const Selector& action, Sender) const { return respondsTo(action); }

bool Responder::perform(const Selector& action, Sender sender) {
    auto method = actions_.find(action);
    if (method == actions_.end()) return false;
    auto keepAlive = weak_from_this().lock();
    method->second(sender);
    return true;
}

Responder* Responder::targetForAction(const Selector& action, Sender sender) {
    for (Responder* responder = this; responder; responder = responder->nextResponder()) {
        if (responder->canPerformAction(action, sender)) return responder;
    }
    return nullptr;
}

void Responder::defineAction(Selector action, std::function<void(Sender)> method) {
    actions_[std::move(action)] = std::move(method);
}

}  // namespace ui
