#pragma once
// Responders and the action machinery: action methods are found by selector ("done:", "toggleMessages:") the way
// the toolkit's target-action and responder chain find them, so menus, key commands and controls can name them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/UI/Node.h"

namespace ui {

using Selector = std::string;
// The object that sent an action (a control, a bar item, a command); may be null. Valid for the call only.
using Sender = Node*;

class Command;
class KeyCommand;

class Responder : public Node {
public:
    // The next responder in the chain: a view's superview or its controller, a controller's parent or presenter.
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;

    // Key commands this responder offers while it is in the chain.
    virtual std::vector<std::shared_ptr<KeyCommand>> keyCommands() const { return {}; }

    bool respondsTo(const Selector& action) const { return actions_.contains(action); }
    virtual bool canPerformAction(const Selector& action, Sender sender) const;
    // Adjusts a command of a menu about to show (title, state, attributes) when this responder is its target.
    virtual void validateCommand(Command&) {}
    // Runs the action method when this responder has it; false otherwise.
    bool perform(const Selector& action, Sender sender);
    // The first responder from here along the chain that can perform the action.
    Responder* targetForAction(const Selector& action, Sender sender);

    // Adds an action method under a selector (screens in their constructors; app code may add methods to
    // toolkit classes this way, as a category would).
    void defineAction(Selector action, std::function<void(Sender)> method);

private:
    std::map<Selector, std::function<void(Sender)>> actions_;
};

// The responder that receives typed keys and key commands first; null when none.
Responder* firstResponder();

}  // namespace ui
