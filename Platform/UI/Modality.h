#pragma once
// What a person can reach while something is presented, and the keyboard of alerts.
//
// A modal presentation (any style but a sheet at a detent up to which it leaves the screen behind undimmed)
// makes every layer of the window below it inert, as on the platform: no taps, no typing, no focus. The user
// actions of controls, gestures, bar items and the document screens refuse a view there, and a renderer marks
// those layers (the window's `inputFloor` property) so that nothing there takes its person's input either.
//
// Alerts take the keyboard in their first text field as they show; Return taps the action it stands for (the
// preferred action, else the one action of the standard style, else the only button), Escape the cancel action;
// neither taps a disabled action, nor a destructive one that was not made preferred. When a presentation goes,
// the keyboard returns to the field that had it before, when that field is still on screen and nothing else
// took the keyboard meanwhile.

#include <cstddef>
#include <memory>

namespace ui {

class AlertAction;
class AlertController;
class PresentationController;
class View;
class Window;

// Whether what lies behind the presented view takes no input while it shows.
bool isModal(PresentationController& presentation);
// The index of the window's lowest subview (its root view first, then the presented views) that takes input:
// 0 when nothing modal is presented.
std::size_t inputFloor(const Window& window);
// Whether a person can reach a view: one outside any window can; one in a window unless a modal presentation
// covers it.
bool acceptsUserInput(const View& view);

// The action Return and Escape stand for in an alert; null when none.
std::shared_ptr<AlertAction> returnAction(const AlertController& alert);
std::shared_ptr<AlertAction> cancelAction(const AlertController& alert);
// Return or Escape pressed while the alert shows (in one of its fields or not): taps that action when it is
// enabled. Returns whether the alert has such an action (the key is taken even when it does nothing).
bool userPressReturn(AlertController& alert);
bool userPressEscape(AlertController& alert);

}  // namespace ui
