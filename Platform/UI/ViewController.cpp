#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <utility>
#include <iostream>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Containers.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Modality.h"
#include "Platform/UI/Window.h"

namespace ui {

namespace {
std::vector<std::string> warnings;
}

void logWarning(const std::string& warning) {
    std::cerr << warning << std::endl;
    warnings.push_back(warning);
}

const std::vector<std::string>& warningLog() { return warnings; }

void clearWarningLog() { warnings.clear(); }

namespace {
constexpr CGFloat sheetTopGap = 10;
constexpr CGFloat regularSheetWidth = 704;
constexpr CGSize defaultPopoverSize{320, 480};

const char* styleName(ModalPresentationStyle style) {
    switch (style) {
        case ModalPresentationStyle::automatic: return "automatic";
        case ModalPresentationStyle::fullScreen: return "fullScreen";
        case ModalPresentationStyle::pageSheet: return "pageSheet";
        case ModalPresentationStyle::formSheet: return "formSheet";
        case ModalPresentationStyle::currentContext: return "currentContext";
        case ModalPresentationStyle::overFullScreen: return "overFullScreen";
        case ModalPresentationStyle::overCurrentContext: return "overCurrentContext";
        case ModalPresentationStyle::popover: return "popover";
        case ModalPresentationStyle::none: return "none";
    }
    return "automatic";
}

bool isSheetStyle(ModalPresentationStyle style) {
    return style == ModalPresentationStyle::automatic || style == ModalPresentationStyle::pageSheet ||
           style == ModalPresentationStyle::formSheet;
}
}  // namespace

void PresentationController::encodeProperties(foundation::Object& p) const { p.set("presentationStyle", styleName(style_)); }

CGRect PresentationController::sheetFrame(CGRect container, bool medium) const {
    const bool compact = traits_.horizontalSizeClass == SizeClass::compact;
    const CGFloat width = compact ? container.size.width : std::min(regularSheetWidth, container.size.width);
    const CGFloat height = medium ? container.size.height / 2 : container.size.height - sheetTopGap;
    return CGRect::make(container.minX() + (container.size.width - width) / 2, container.maxY() - height, width, height);
}

CGRect PresentationController::frameOfPresentedView(CGRect container) const {
    return isSheetStyle(style_) ? sheetFrame(container, false) : container;
}

bool PresentationController::isDismissableBySwipe() const {
    return style_ != ModalPresentationStyle::fullScreen && style_ != ModalPresentationStyle::overFullScreen &&
           style_ != ModalPresentationStyle::currentContext && style_ != ModalPresentationStyle::overCurrentContext;
}

SheetPresentationController::Detent SheetPresentationController::currentDetent() const {
    if (selectedDetentIdentifier &&
        std::find(detents.begin(), detents.end(), *selectedDetentIdentifier) != detents.end()) {
        return *selectedDetentIdentifier;
    }
    return std::find(detents.begin(), detents.end(), Detent::large) != detents.end() || detents.empty() ? Detent::large
                                                                                                        : detents.front();
}

CGRect SheetPresentationController::frameOfPresentedView(CGRect container) const {
    if (!isSheetStyle(style_)) return PresentationController::frameOfPresentedView(container);
    return sheetFrame(container, currentDetent() == Detent::medium);
}

void SheetPresentationController::animateChanges(const std::function<void()>& changes) {
    if (changes) changes();
    if (ViewController* presented = presentedViewController.get()) {
        if (View* view = presented->viewIfLoaded(); view && view->window()) view->window()->layoutSubviews();
    }
}

void SheetPresentationController::didMark() const {
    if (ViewController* presented = presentedViewController.get()) {
        if (View* view = presented->viewIfLoaded(); view && view->window()) view->window()->setNeedsLayout();
    }
}

bool SheetPresentationController::userSelectDetent(Detent detent) {
    if (std::find(detents.begin(), detents.end(), detent) == detents.end()) return false;
    if (currentDetent() == detent) return true;
    animateChanges([&] { selectedDetentIdentifier = detent; });
    if (auto* d = delegate.get()) d->sheetPresentationControllerDidChangeSelectedDetentIdentifier(*this);
    return true;
}

void PopoverPresentationController::encodeProperties(foundation::Object& p) const {
    PresentationController::encodeProperties(p);
    p.set("permittedArrowDirections", static_cast<std::int64_t>(permittedArrowDirections));
    p.set("arrowDirection", static_cast<std::int64_t>(arrowDirection_));
    if (View* source = sourceView.get()) p.set("sourceView", static_cast<std::int64_t>(source->identity()));
    if (BarButtonItem* item = barButtonItem.get()) p.set("barButtonItem", static_cast<std::int64_t>(item->identity()));
}

namespace {
// The size a popover shows a controller at: its own preferred size, or (for a navigation controller without
// one) its top controller's with the bar above it.
CGSize popoverSizeOf(ViewController* presented) {
    CGSize size = presented ? presented->preferredContentSize : CGSize{};
    // An action sheet in a popover is as large as its actions.
    if (auto* alert = dynamic_cast<AlertController*>(presented); alert && (size.width <= 0 || size.height <= 0)) {
        return alert->contentSize();
    }
    if ((size.width <= 0 || size.height <= 0) && presented) {
        if (auto* navigation = dynamic_cast<NavigationController*>(presented)) {
            if (ViewController* top = navigation->topViewController()) {
                const CGSize inner = top->preferredContentSize;
                if (inner.width > 0 && inner.height > 0) size = {inner.width, inner.height + navigation->navigationBarHeight()};
            }
        }
    }
    return size;
}
}  // namespace

CGRect PopoverPresentationController::sourceInWindow(CGRect container) const {
    if (View* source = sourceView.get()) {
        const CGRect rect = sourceRect.value_or(source->bounds());
        View* root = source;
        while (root->superview()) root = root->superview();
        return CGRect{source->convert(rect.origin, root), rect.size};
    }
    // A bar item: where its bar placed it (an item in the bar's overflow menu, at that menu's button).
    if (BarButtonItem* item = barButtonItem.get()) {
        if (View* bar = item->placedIn.get()) {
            View* root = bar;
            while (root->superview()) root = root->superview();
            return CGRect{bar->convert(item->placedFrame.origin, root), item->placedFrame.size};
        }
    }
    return CGRect::make(container.maxX() - 60, container.minY() + 5, 44, 40);
}

void PopoverPresentationController::chooseArrow(CGRect container) {
    arrowDirection_ = PopoverArrowDirection::unknown;
    if (style_ != ModalPresentationStyle::popover) return;
    const CGRect source = sourceInWindow(container);
    CGSize size = popoverSizeOf(presentedViewController.get());
    if (size.width <= 0 || size.height <= 0) size = defaultPopoverSize;
    const struct {
        unsigned direction;
        bool fits;
    } candidates[] = {
        {PopoverArrowDirection::up, container.maxY() - source.maxY() >= size.height},
        {PopoverArrowDirection::down, source.minY() - container.minY() >= size.height},
        {PopoverArrowDirection::left, container.maxX() - source.maxX() >= size.width},
        {PopoverArrowDirection::right, source.minX() - container.minX() >= size.width},
    };
    for (const auto& candidate : candidates) {
        if ((permittedArrowDirections & candidate.direction) && candidate.fits) {
            arrowDirection_ = candidate.direction;
            return;
        }
    }
    for (const auto& candidate : candidates) {
        if (permittedArrowDirections & candidate.direction) {
            arrowDirection_ = candidate.direction;
            return;
        }
    }
}

CGRect PopoverPresentationController::frameOfPresentedView(CGRect container) const {
    if (style_ != ModalPresentationStyle::popover) return PresentationController::frameOfPresentedView(container);
    const CGRect source = sourceInWindow(container);
    CGSize size = popoverSizeOf(presentedViewController.get());
    if (size.width <= 0 || size.height <= 0) size = defaultPopoverSize;
    size.width = std::min(size.width, container.size.width);
    size.height = std::min(size.height, container.size.height);
    CGPoint origin{source.minX() + source.size.width / 2 - size.width / 2, source.minY() + source.size.height / 2 - size.height / 2};
    if (arrowDirection_ == PopoverArrowDirection::up) origin.y = source.maxY();
    else if (arrowDirection_ == PopoverArrowDirection::down) origin.y = source.minY() - size.height;
    else if (arrowDirection_ == PopoverArrowDirection::left) origin.x = source.maxX();
    else if (arrowDirection_ == PopoverArrowDirection::right) origin.x = source.minX() - size.width;
    origin.x = std::clamp(origin.x, container.minX(), container.maxX() - size.width);
    origin.y = std::clamp(origin.y, container.minY(), container.maxY() - size.height);
    return CGRect{origin, size};
}

void SheetPresentationController::encodeProperties(foundation::Object& p) const {
    PresentationController::encodeProperties(p);
    foundation::Array names;
    for (Detent d : detents.get()) names.emplace_back(d == Detent::medium ? "medium" : "large");
    p.set("detents", names);
    if (selectedDetentIdentifier) p.set("selectedDetent", *selectedDetentIdentifier == Detent::medium ? "medium" : "large");
    if (largestUndimmedDetentIdentifier) p.set("undimmed", *largestUndimmedDetentIdentifier == Detent::medium ? "medium" : "large");
    if (prefersGrabberVisible) p.set("grabber", true);
}

ViewController::ViewController() = default;

ViewController::~ViewController() {
    for (auto& child : children_) child->parent_ = nullptr;
    if (presented_) presented_->presenter_ = nullptr;
    if (view_) view_->setOwningController(nullptr);
}

void ViewController::setTitle(std::optional<std::string> title) {
    if (title_ == title) return;
    title_ = std::move(title);
    // A bar shows the controller's title where its navigation item has none.
    if (navigationItem_) navigationItem_->markChanged();
}

void ViewController::didMark() const {
    for (const ViewController* up = parent_.get(); up; up = up->parent_.get()) {
        if (auto* navigation = dynamic_cast<const NavigationController*>(up)) {
            navigation->barsChanged();
            return;
        }
    }
}

void ViewController::encodeProperties(foundation::Object& p) const {
    if (title_) p.set("title", *title_);
    if (isEditing_) p.set("editing", true);
    if (presentationController_) p.set("presentationStyle", static_cast<int>(modalPresentationStyle.get()));
}

std::vector<const Node*> ViewController::childNodes() const {
    std::vector<const Node*> nodes;
    appendNode(nodes, navigationItem_.get());
    appendNode(nodes, view_.get());
    appendNode(nodes, presentationController_.get());
    return nodes;
}

View& ViewController::view() { return *viewShared(); }

std::shared_ptr<View> ViewController::viewShared() {
    if (!view_ && !isLoadingView_) {
        isLoadingView_ = true;
        loadView();
        if (!view_) setView(std::make_shared<View>());
        isLoadingView_ = false;
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_) view_->setOwningController(nullptr);
    view_ = std::move(view);
    if (view_) view_->setOwningController(this);
    markChanged();
}

void ViewController::loadView() { setView(std::make_shared<View>()); }

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_) {
        navigationItem_ = std::make_shared<NavigationItem>();
        markChanged();
    }
    return *navigationItem_;
}

void ViewController::viewWillAppear(bool) {}
void ViewController::viewDidAppear(bool) {}
void ViewController::viewWillDisappear(bool) {}
void ViewController::viewDidDisappear(bool) {}

void ViewController::viewWillTransitionToSize(CGSize size, TransitionCoordinator& coordinator) {
    for (const auto& child : std::vector(children_)) child->viewWillTransitionToSize(size, coordinator);
}

void ViewController::traitCollectionDidChange(const TraitCollection& previous) {
    for (const auto& child : std::vector(children_)) child->traitCollectionDidChange(previous);
}

TraitCollection ViewController::traitCollection() const {
    if (view_) return view_->traitCollection();
    return {};
}

std::vector<ViewController*> ViewController::appearanceChildren() const {
    std::vector<ViewController*> result;
    for (const auto& child : children_) result.push_back(child.get());
    return result;
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    auto keepAlive = weak_from_this().lock();
    if (isAppearing) {
        if (appearance_ == Appearance::appeared || appearance_ == Appearance::appearing) return;
        appearance_ = Appearance::appearing;
        loadViewIfNeeded();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappeared || appearance_ == Appearance::disappearing) return;
        appearance_ = Appearance::disappearing;
        viewWillDisappear(animated);
    }
    for (ViewController* child : appearanceChildren()) child->beginAppearanceTransition(isAppearing, animated);
}

void ViewController::endAppearanceTransition() {
    auto keepAlive = weak_from_this().lock();
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(false);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(false);
    }
    for (ViewController* child : appearanceChildren()) child->endAppearanceTransition();
}

void ViewController::addChild(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this) return;
    if (child->parent()) child->removeFromParent();
    child->willMoveToParent(this);
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParent() {
    ViewController* oldParent = parent();
    if (!oldParent) return;
    auto keepAlive = std::static_pointer_cast<ViewController>(shared_from_this());
    std::erase(oldParent->children_, keepAlive);
    parent_ = nullptr;
    didMoveToParent(nullptr);
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent(); p; p = p->parent()) {
        if (auto* navigation = dynamic_cast<NavigationController*>(p)) return navigation;
    }
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent(); p; p = p->parent()) {
        if (auto* tabs = dynamic_cast<TabBarController*>(p)) return tabs;
    }
    return nullptr;
}

SplitViewController* ViewController::splitViewController() const {
    for (ViewController* p = parent(); p; p = p->parent()) {
        if (auto* split = dynamic_cast<SplitViewController*>(p)) return split;
    }
    return nullptr;
}

ViewController* ViewController::presentationContext() {
    ViewController* context = this;
    while (context->parent()) context = context->parent();
    return context;
}

const ViewController* ViewController::presentationContext() const {
    const ViewController* context = this;
    while (context->parent()) context = context->parent();
    return context;
}

ViewController* ViewController::presentedViewController() const { return presentationContext()->presented_.get(); }

ViewController* ViewController::presentingViewController() const { return presentationContext()->presenter_.get(); }

void ViewController::ensurePresentationController() {
    if (presentationController_) return;
    switch (modalPresentationStyle) {
        case ModalPresentationStyle::automatic:
        case ModalPresentationStyle::pageSheet:
        case ModalPresentationStyle::formSheet:
            presentationController_ = std::make_shared<SheetPresentationController>(this);
            break;
        case ModalPresentationStyle::popover:
            presentationController_ = std::make_shared<PopoverPresentationController>(this);
            break;
        default:
            presentationController_ = std::make_shared<PresentationController>(this);
    }
    markChanged();
}

SheetPresentationController* ViewController::sheetPresentationController() {
    ensurePresentationController();
    return dynamic_cast<SheetPresentationController*>(presentationController_.get());
}

PopoverPresentationController* ViewController::popoverPresentationController() {
    ensurePresentationController();
    return dynamic_cast<PopoverPresentationController*>(presentationController_.get());
}

PresentationController* ViewController::presentationController() {
    ensurePresentationController();
    return presentationController_.get();
}

namespace {
// The view that had the keyboard when a controller was presented, by controller: it takes the keyboard back when
// that controller is dismissed, when it is still on screen and nothing else took the keyboard meanwhile.
std::vector<std::pair<Weak<ViewController>, Weak<Responder>>> resignedForPresentation;

void restoreFirstResponder(ViewController& presented) {
    auto entry = std::find_if(resignedForPresentation.begin(), resignedForPresentation.end(),
                              [&](const auto& e) { return e.first.get() == &presented; });
    if (entry == resignedForPresentation.end()) return;
    Responder* previous = entry->second.get();
    resignedForPresentation.erase(entry);
    if (!previous || firstResponder()) return;
    auto* view = dynamic_cast<View*>(previous);
    if (view && view->window() && !view->isHiddenInHierarchy() && acceptsUserInput(*view)) previous->becomeFirstResponder();
}
}  // namespace

void ViewController::present(std::shared_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    ViewController* context = presentationContext();
    auto describe = [](const ViewController* c) { return c->kind(); };
    if (context->presented_) {
        logWarning("Attempt to present " + describe(controller.get()) + " on " + describe(context) +
                   " which is already presenting " + describe(context->presented_.get()));
        return;
    }
    if (context->isBeingPresented_ || context->isBeingDismissed_) {
        logWarning("Attempt to present " + describe(controller.get()) + " on " + describe(context) +
                   " while a presentation is in progress");
        return;
    }
    Window* window = context->isViewLoaded() ? context->view().window() : nullptr;
    if (!window) {
        logWarning("Attempt to present " + describe(controller.get()) + " on " + describe(context) +
                   " whose view is not in the window hierarchy");
        return;
    }
    if (controller->presenter_ || controller->parent()) {
        logWarning("Application tried to present modally a view controller " + describe(controller.get()) +
                   " that is already being presented");
        return;
    }
    if (Responder* first = firstResponder(); first && dynamic_cast<View*>(first)) {
        std::erase_if(resignedForPresentation, [](const auto& entry) { return !entry.first; });
        resignedForPresentation.emplace_back(controller.get(), first);
        first->resignFirstResponder();
    }

    controller->ensurePresentationController();
    PresentationController& presentation = *controller->presentationController_;
    presentation.traits_ = window->traitCollection();
    presentation.style_ = controller->modalPresentationStyle;
    if (controller->modalPresentationStyle == ModalPresentationStyle::popover) {
        // A popover adapts to a sheet in compact width unless the delegate says otherwise.
        std::optional<ModalPresentationStyle> adapted;
        if (auto* d = presentation.delegate.get()) adapted = d->adaptivePresentationStyleFor(presentation, presentation.traits_);
        if (adapted && *adapted != ModalPresentationStyle::none) presentation.style_ = *adapted;
        else if (!adapted && presentation.traits_.horizontalSizeClass == SizeClass::compact) {
            presentation.style_ = ModalPresentationStyle::pageSheet;
        }
    }
    // The style it shows in is what a renderer draws of it.
    presentation.markChanged();
    if (auto* popover = dynamic_cast<PopoverPresentationController*>(&presentation)) popover->chooseArrow(window->bounds());
    context->presented_ = controller;
    controller->presenter_ = context;
    controller->isBeingPresented_ = true;
    auto view = controller->viewShared();
    view->frame = presentation.frameOfPresentedView(window->bounds());
    window->addSubview(view);
    // A container places its children in the presented frame, as the next layout pass would.
    controller->viewWillLayoutSubviews();
    view->layoutIfNeeded();
    controller->beginAppearanceTransition(true, animated);
    // An alert's first text field takes the keyboard as the alert shows.
    if (auto* alert = dynamic_cast<AlertController*>(controller.get()); alert && !alert->textFields().empty()) {
        alert->textFields().front()->becomeFirstResponder();
    }
    auto finish = [controller, completion = std::move(completion)] {
        controller->isBeingPresented_ = false;
        controller->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated) MainQueue::shared().async(std::move(finish));
    else finish();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* context = presentationContext();
    if (context->presented_) {
        context->dismissPresented(animated, std::move(completion));
    } else if (ViewController* presenter = context->presenter_.get()) {
        presenter->dismissPresented(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> presented = presented_;
    if (presented->isBeingDismissed_) {
        // Dismissed already: what was to follow this dismissal follows that one, once it is done.
        logWarning("Attempt to dismiss " + presented->kind() + " while a dismissal is in progress");
        if (completion) presented->afterDismissal_.push_back(std::move(completion));
        return;
    }
    // Whatever the dismissed controller presents goes with it.
    if (presented->presented_) presented->dismissPresented(false, {});
    presented->isBeingDismissed_ = true;
    if (Responder* first = firstResponder()) {
        if (auto* firstView = dynamic_cast<View*>(first); firstView && firstView->isDescendant(presented->viewIfLoaded())) {
            first->resignFirstResponder();
        }
    }
    presented->beginAppearanceTransition(false, animated);
    auto finish = [self = std::static_pointer_cast<ViewController>(shared_from_this()), presented,
                   completion = std::move(completion)] {
        if (View* view = presented->viewIfLoaded()) view->removeFromSuperview();
        if (self->presented_ == presented) self->presented_ = nullptr;
        presented->presenter_ = nullptr;
        presented->isBeingDismissed_ = false;
        presented->endAppearanceTransition();
        restoreFirstResponder(*presented);
        if (completion) completion();
        for (auto& next : std::exchange(presented->afterDismissal_, {})) next();
    };
    if (animated) MainQueue::shared().async(std::move(finish));
    else finish();
}

void ViewController::show(std::shared_ptr<ViewController> controller) {
    if (NavigationController* navigation = navigationController()) {
        navigation->pushViewController(std::move(controller), true);
    } else {
        present(std::move(controller), true);
    }
}

void ViewController::setEditing(bool editing, bool) {
    isEditing_ = editing;
    if (editButtonItem_) {
        editButtonItem_->systemItem = editing ? BarButtonItem::SystemItem::done : BarButtonItem::SystemItem::edit;
        editButtonItem_->style = editing ? BarButtonItem::Style::done : BarButtonItem::Style::plain;
    }
}

std::shared_ptr<BarButtonItem> ViewController::editButtonItem() {
    if (!editButtonItem_) {
        Weak<ViewController> weakSelf(this);
        editButtonItem_ = BarButtonItem::withSystemItem(
            isEditing_ ? BarButtonItem::SystemItem::done : BarButtonItem::SystemItem::edit,
            Action::make("", std::nullopt, [weakSelf](Action&) {
                if (ViewController* self = weakSelf.get()) self->setEditing(!self->isEditing(), true);
            }));
    }
    return editButtonItem_;
}

Responder* ViewController::nextResponder() const {
    if (ViewController* presenter = presenter_.get()) return presenter;
    if (view_ && view_->superview()) return view_->superview();
    return parent();
}

}  // namespace ui
