#pragma once
// View controllers: a lazily loaded view, the appearance lifecycle, containment, and modal presentation with the
// toolkit's rules. A controller presents through its presentation context (its topmost ancestor); a context that
// already presents, or is in a transition, refuses to present and logs a warning instead, as the toolkit does.
// Animated transitions finish on a later turn of the main queue; unanimated ones at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/BarButtonItem.h"
#include "Platform/UI/Tracked.h"
#include "Platform/UI/View.h"

namespace ui {

class NavigationController;
class TabBarController;
class SplitViewController;
class Window;

enum class ModalPresentationStyle { automatic, fullScreen, pageSheet, formSheet, currentContext, overFullScreen,
                                    overCurrentContext, popover, none };

class PresentationController;
class SheetPresentationController;

class AdaptivePresentationControllerDelegate {
public:
    virtual ~AdaptivePresentationControllerDelegate() = default;
    virtual bool presentationControllerShouldDismiss(PresentationController&) { return true; }
    virtual void presentationControllerWillDismiss(PresentationController&) {}
    virtual void presentationControllerDidDismiss(PresentationController&) {}
    // The style to adapt to for the traits it is presented in; none keeps the toolkit's choice (a popover
    // becomes a sheet in compact width). Answering `none` keeps a popover a popover.
    virtual std::optional<ModalPresentationStyle> adaptivePresentationStyleFor(PresentationController&,
                                                                               const TraitCollection&) {
        return std::nullopt;
    }
    virtual void sheetPresentationControllerDidChangeSelectedDetentIdentifier(SheetPresentationController&) {}
};

class PresentationController : public Node {
public:
    explicit PresentationController(ViewController* presented) : presentedViewController(presented) {}
    std::string kind() const override { return "PresentationController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // The style it shows in marks it as it is chosen, at each presentation.
    bool tracksChanges() const override { return true; }
    Weak<ViewController> presentedViewController;
    WeakDelegate<AdaptivePresentationControllerDelegate> delegate;
    // The style the controller shows in, after adapting to the traits it was presented in.
    ModalPresentationStyle presentationStyle() const { return style_; }
    // Where the presented view goes in its window's bounds.
    virtual CGRect frameOfPresentedView(CGRect container) const;
    // Full-screen styles stay until the app dismisses them; a swipe does not take them down.
    bool isDismissableBySwipe() const;

protected:
    friend class ViewController;
    CGRect sheetFrame(CGRect container, bool medium) const;
    ModalPresentationStyle style_ = ModalPresentationStyle::automatic;
    TraitCollection traits_;
};

class SheetPresentationController : public PresentationController {
public:
    enum class Detent { medium, large };
    using PresentationController::PresentationController;
    std::string kind() const override { return "SheetPresentationController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // Its detents mark it; the sheet's height follows them, so a mark lays its window out again.
    void didMark() const override;
    CGRect frameOfPresentedView(CGRect container) const override;
    Tracked<std::vector<Detent>> detents{this, {Detent::large}};
    Tracked<std::optional<Detent>> selectedDetentIdentifier{this};
    Tracked<std::optional<Detent>> largestUndimmedDetentIdentifier{this};
    bool widthFollowsPreferredContentSizeWhenEdgeAttached = false;
    bool prefersEdgeAttachedInCompactHeight = false;
    bool prefersScrollingExpandsWhenScrolledToEdge = true;
    bool prefersGrabberVisible = false;
    std::optional<CGFloat> preferredCornerRadius;
    // The detent shown: the selected one, else the largest.
    Detent currentDetent() const;
    // Runs changes to the detents and lays the sheet out again.
    void animateChanges(const std::function<void()>& changes);
    // The user drags the sheet to a detent it has; the delegate hears of the change.
    bool userSelectDetent(Detent detent);
};

namespace PopoverArrowDirection {
constexpr unsigned up = 1 << 0;
constexpr unsigned down = 1 << 1;
constexpr unsigned left = 1 << 2;
constexpr unsigned right = 1 << 3;
constexpr unsigned any = up | down | left | right;
constexpr unsigned unknown = 0;
}  // namespace PopoverArrowDirection

class PopoverPresentationController : public PresentationController {
public:
    using PresentationController::PresentationController;
    std::string kind() const override { return "PopoverPresentationController"; }
    void encodeProperties(foundation::Object& properties) const override;
    // A renderer draws its style alone, which marks it at each presentation (where the arrow is chosen too).
    CGRect frameOfPresentedView(CGRect container) const override;
    Weak<View> sourceView;
    std::optional<CGRect> sourceRect;
    Weak<BarButtonItem> barButtonItem;
    unsigned permittedArrowDirections = PopoverArrowDirection::any;
    // The direction the arrow points, chosen at presentation from the permitted ones by the room around the
    // source; unknown before, and for a popover that adapted to a sheet.
    unsigned arrowDirection() const { return arrowDirection_; }

private:
    friend class ViewController;
    // The source in window coordinates (a bar item's: the top right of the window).
    CGRect sourceInWindow(CGRect container) const;
    void chooseArrow(CGRect container);
    unsigned arrowDirection_ = PopoverArrowDirection::unknown;
};

// What a size transition tells the controllers it passes through.
struct TransitionCoordinator {
    bool isAnimated = true;
};

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    std::string kind() const override { return "ViewController"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;
    // What a controller draws marks it (its title, editing state, presentation, view, navigation item and
    // toolbar items); a class that encodes more says whether it marks that too.
    bool tracksChanges() const override { return true; }
    // A navigation controller's bars draw its top controllers' titles and items: they are marked too.
    void didMark() const override;

    // View
    View& view();
    std::shared_ptr<View> viewShared();
    View* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }

    std::optional<std::string> title() const { return title_; }
    virtual void setTitle(std::optional<std::string> title);
    NavigationItem& navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem;
    CGSize preferredContentSize;
    // Shown in the navigation controller's toolbar while this controller is on top and the toolbar is shown.
    Tracked<std::vector<std::shared_ptr<BarButtonItem>>> toolbarItems{this};
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) { toolbarItems = std::move(items); }

    // Lifecycle, overridden by screens (call the base first).
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    // Passes the new size on to the children by default, as the toolkit does.
    virtual void viewWillTransitionToSize(CGSize size, TransitionCoordinator& coordinator);
    virtual void traitCollectionDidChange(const TraitCollection& previous);
    TraitCollection traitCollection() const;
    UserInterfaceStyle overrideUserInterfaceStyle = UserInterfaceStyle::unspecified;
    bool isVisible() const { return appearance_ == Appearance::appeared; }

    // Containment
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    ViewController* parent() const { return parent_.get(); }
    void addChild(std::shared_ptr<ViewController> child);
    void removeFromParent();
    virtual void willMoveToParent(ViewController*) {}
    virtual void didMoveToParent(ViewController*) {}
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;
    SplitViewController* splitViewController() const;

    // Presentation
    void present(std::shared_ptr<ViewController> controller, bool animated, std::function<void()> completion = {});
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return isBeingPresented_; }
    bool isBeingDismissed() const { return isBeingDismissed_; }
    Tracked<ModalPresentationStyle> modalPresentationStyle{this, ModalPresentationStyle::automatic};
    Tracked<bool> isModalInPresentation{this, false};
    // Set for page and form sheets (and automatic), while the controller is set up or presented.
    SheetPresentationController* sheetPresentationController();
    // Set only for the popover style.
    PopoverPresentationController* popoverPresentationController();
    PresentationController* presentationController();
    // Pushes when inside a navigation controller, presents otherwise.
    virtual void show(std::shared_ptr<ViewController> controller);

    // Editing
    bool isEditing() const { return isEditing_; }
    virtual void setEditing(bool editing, bool animated);
    std::shared_ptr<BarButtonItem> editButtonItem();

    Responder* nextResponder() const override;

    // The controller on screen inside this one (containers override): the top of a navigation stack, the
    // selected tab, the column a split shows.
    virtual ViewController* visibleDescendant() { return this; }
    // The children that appear and disappear with this controller.
    virtual std::vector<ViewController*> appearanceChildren() const;
    // Sends will/did appear or disappear to this controller and its appearing children.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();

protected:
    void setView(std::shared_ptr<View> view);

private:
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    ViewController* presentationContext();
    const ViewController* presentationContext() const;
    void dismissPresented(bool animated, std::function<void()> completion);
    void ensurePresentationController();

    std::shared_ptr<View> view_;
    Tracked<std::optional<std::string>> title_{this};
    std::shared_ptr<NavigationItem> navigationItem_;
    std::vector<std::shared_ptr<ViewController>> children_;
    Weak<ViewController> parent_;
    std::shared_ptr<ViewController> presented_;
    Weak<ViewController> presenter_;
    std::shared_ptr<PresentationController> presentationController_;
    bool isBeingPresented_ = false;
    bool isBeingDismissed_ = false;
    std::vector<std::function<void()>> afterDismissal_;
    Tracked<bool> isEditing_{this, false};
    bool isLoadingView_ = false;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    Appearance appearance_ = Appearance::disappeared;
};

// Warnings the toolkit would log (refused presentations, inconsistent updates); kept for tests.
void logWarning(const std::string& warning);
const std::vector<std::string>& warningLog();
void clearWarningLog();

}  // namespace ui
