#include "Platform/UI/Responder.h"

namespace ui {

namespace {
Weak<Responder> currentFirstResponder;
}

Responder* firstResponder() { return currentFirstResponder.get(); }

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (Responder* current = currentFirstResponder.get(); current && !current->resignFirstResponder()) return false;
    currentFirstResponder = this;
    return true;
}

bool Responder::resignFirstResponder() {
    if (isFirstResponder()) currentFirstResponder = nullptr;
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
