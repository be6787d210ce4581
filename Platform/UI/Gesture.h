#pragma once
// Gesture recognizers and interactions attached to views. A touch on a view is offered to the recognizers of
// the view and of its ancestors, nearest first; one that recognizes sends its actions, and when it cancels
// touches in the view (the default) the view's own handling of the touch (a row's selection) does not happen.
// Controls keep their taps: recognizers above a control do not see them, as the toolkit arranges.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/DragDrop.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Tracked.h"
#include "Platform/UI/View.h"

namespace ui {

class GestureRecognizer : public Node {
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Handler = std::function<void(GestureRecognizer&)>;

    // Target-action by selector (a null target sends the action along the responder chain from the view).
    GestureRecognizer(Responder* target, Selector action);
    explicit GestureRecognizer(Handler handler);
    std::string kind() const override { return "GestureRecognizer"; }
    void encodeProperties(foundation::Object& properties) const override;
    // What a renderer draws of it (whether it is enabled) marks it; its state and location are the app's alone.
    bool tracksChanges() const override { return true; }

    View* view() const { return view_.get(); }
    State state() const { return state_; }
    Tracked<bool> isEnabled{this, true};
    bool cancelsTouchesInView = true;
    void addTarget(Responder* target, Selector action);
    // Where the touch is, in a view's coordinates (the recognizer's view when none is given).
    CGPoint location(const View* in = nullptr) const;

    // Moves through a state and sends the actions; for the user actions below.
    void transition(State state, CGPoint locationInView);

private:
    friend class View;
    struct Target {
        Weak<Responder> target;
        bool targetsChain;
        Selector action;
    };
    Weak<View> view_;
    State state_ = State::possible;
    CGPoint location_;
    std::vector<Target> targets_;
    Handler handler_;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string kind() const override { return "TapGestureRecognizer"; }
    int numberOfTapsRequired = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    std::string kind() const override { return "LongPressGestureRecognizer"; }
    double minimumPressDuration = 0.5;
};

// Something a view takes part in beyond touches; drags here.
class Interaction : public Node {
public:
    View* view() const { return view_.get(); }

private:
    friend class View;
    Weak<View> view_;
};

class DragInteraction;

class DragInteractionDelegate {
public:
    virtual ~DragInteractionDelegate() = default;
    // The items a drag from the view carries; none refuses the drag.
    virtual std::vector<DragItem> itemsForBeginningSession(DragInteraction&, const DragSession&) = 0;
};

class DragInteraction : public Interaction {
public:
    // The delegate is a node that implements DragInteractionDelegate; the interaction holds it weakly.
    template <class T>
    explicit DragInteraction(T* delegateNode) : delegate(delegateNode) {}
    std::string kind() const override { return "DragInteraction"; }
    void encodeProperties(foundation::Object& properties) const override;
    bool tracksChanges() const override { return true; }
    WeakDelegate<DragInteractionDelegate> delegate;
    Tracked<bool> isEnabled{this, true};
};

// Offers a touch at a point of a view to the recognizers of the view and its ancestors; returns whether the
// view itself still gets the touch. Controls pass `isControl`: only their own recognizers see the touch.
bool deliverTouch(View& view, CGPoint location, bool isControl);

// What a user does
// A tap at a point of a view: its tap recognizers and those of its ancestors recognize.
void userTap(View& view, CGPoint location);
// A long press at a point, then moves to further points, then the lift: long-press recognizers go through
// began, changed (one per move) and ended.
void userLongPress(View& view, CGPoint location, const std::vector<CGPoint>& moves = {});
// A press that moves, one step at a time as a pointer reports it: `began` at the first point, `changed` for
// each move, `ended` (or `cancelled`) at the last; the view's long-press recognizers (and its ancestors')
// follow it.
enum class PressPhase { began, changed, ended, cancelled };
void userPressStep(View& view, PressPhase phase, CGPoint location);
// A drag from a view at a point: the items of its drag interaction, none without one.
std::vector<DragItem> userDrag(View& view, CGPoint location);

}  // namespace ui
