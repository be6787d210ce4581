#include "Platform/UI/Containers.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/Window.h"

namespace ui {

namespace {
constexpr CGFloat barLineHeight = 50;
// The line a stacked search field takes under the bar's title line.
constexpr CGFloat stackedSearchHeight = 52;

bool stacksSearch(const NavigationItem& item) {
    return item.searchController && item.preferredSearchBarPlacement == NavigationItem::SearchBarPlacement::stacked;
}
constexpr CGFloat tabBarHeight = 50;

// Installs a child's view to fill a rectangle of the container's view.
void install(View& container, ViewController& child, CGRect frame) {
    auto view = child.viewShared();
    if (view->superview() != &container) container.addSubview(view);
    view->frame = frame;
    view->layoutIfNeeded();
}

bool isOnScreen(const ViewController& controller) { return controller.isVisible(); }

}  // namespace

namespace {
constexpr CGFloat barPadding = 8;
constexpr CGFloat barItemGap = 2;
constexpr CGFloat barItemHeight = 44;
constexpr CGFloat overflowButtonWidth = 34;
constexpr CGFloat shortestTitle = 48;

bool isSpace(const BarButtonItem& item) {
    return item.systemItem == BarButtonItem::SystemItem::flexibleSpace || item.systemItem == BarButtonItem::SystemItem::fixedSpace;
}

foundation::Array rectValue(const CGRect& r) { return foundation::Array{r.origin.x, r.origin.y, r.size.width, r.size.height}; }

// Leading and trailing items (and an optional back button and title) in a bar of a width and height.
BarLayout layOutBar(View& bar, std::vector<std::shared_ptr<BarButtonItem>> leading, std::vector<std::shared_ptr<BarButtonItem>> trailing,
                    std::optional<std::string> back, std::optional<std::string> title, const std::shared_ptr<View>& titleView) {
    BarLayout layout;
    // Items keep to the title line: a stacked search field below it makes the bar taller, not the line.
    const CGFloat width = bar.frame.size.width, height = std::min(bar.frame.size.height, barLineHeight);
    const CGFloat top = std::round((height - barItemHeight) / 2);
    auto visible = [](std::vector<std::shared_ptr<BarButtonItem>>& items) {
        std::erase_if(items, [](const auto& item) { return !item || item->isHidden; });
    };
    // Every item the bar holds, shown or not, asks it to lay out again when it changes.
    for (const auto* items : {&leading, &trailing}) {
        for (const auto& item : *items) {
            if (item) item->setDrawnBy(&bar);
        }
    }
    visible(leading);
    visible(trailing);
    for (const auto& item : leading) item->isOverflowed = false;
    for (const auto& item : trailing) item->isOverflowed = false;

    const Font titleFont = [] {
        Font font = Font::preferredFont(TextStyle::headline);
        return font;
    }();
    const CGFloat backWidth = back ? measureText("‹ " + singleLine(*back), Font::preferredFont(TextStyle::body)).width + 16 : 0;
    CGFloat titleWidth = 0;
    if (titleView) titleWidth = titleView->frame.size.width;
    else if (title && !title->empty()) titleWidth = measureText(singleLine(*title), titleFont).width + 16;

    auto span = [](const std::vector<std::shared_ptr<BarButtonItem>>& items) {
        CGFloat total = 0;
        for (const auto& item : items) total += item->barWidth() + barItemGap;
        return total;
    };
    auto needed = [&] {
        return barPadding * 2 + (back ? backWidth + barItemGap : 0) + span(leading) + span(trailing) +
               (layout.overflowed.empty() ? 0 : overflowButtonWidth + barItemGap) + std::min(titleWidth, shortestTitle);
    };
    // What does not fit goes into the overflow menu, innermost trailing items first, then innermost leading
    // ones; spaces that no longer separate anything simply go.
    while (needed() > width && (!trailing.empty() || !leading.empty())) {
        auto& from = !trailing.empty() ? trailing : leading;
        auto item = from.back();
        from.pop_back();
        if (!isSpace(*item)) layout.overflowed.insert(layout.overflowed.begin(), item);
    }
    // Leading from the start.
    CGFloat x = barPadding;
    if (back) {
        layout.back = CGRect::make(x, top, backWidth, barItemHeight);
        x += backWidth + barItemGap;
    }
    auto place = [&](BarButtonItem& item, CGFloat at, CGFloat itemWidth) {
        item.placeIn(bar, CGRect::make(at, top, itemWidth, barItemHeight));
        if (item.customView) {
            const CGSize size = item.customView->frame.size;
            item.customView->frame = CGRect::make(at, std::round((height - size.height) / 2), size.width, size.height);
        }
    };
    // Flexible spaces share what the items leave (in bars without a title).
    const CGFloat fixedWidth = span(leading) + span(trailing);
    std::size_t flexible = 0;
    for (const auto& list : {&leading, &trailing}) {
        for (const auto& item : *list) flexible += item->systemItem == BarButtonItem::SystemItem::flexibleSpace;
    }
    const CGFloat share = flexible && titleWidth == 0
                              ? std::max<CGFloat>(0, width - barPadding * 2 - x + barPadding - fixedWidth) / static_cast<CGFloat>(flexible)
                              : 0;
    auto widthOf = [&](const BarButtonItem& item) {
        return item.systemItem == BarButtonItem::SystemItem::flexibleSpace ? share : item.barWidth();
    };
    for (const auto& item : leading) {
        const CGFloat w = widthOf(*item);
        place(*item, x, w);
        x += w + barItemGap;
    }
    // Trailing from the end, the first outermost.
    CGFloat end = width - barPadding;
    for (const auto& item : trailing) {
        const CGFloat w = widthOf(*item);
        end -= w;
        place(*item, end, w);
        end -= barItemGap;
    }
    if (!layout.overflowed.empty()) {
        end -= overflowButtonWidth;
        layout.overflow = CGRect::make(end, top, overflowButtonWidth, barItemHeight);
        end -= barItemGap;
        for (const auto& item : layout.overflowed) {
            item->isOverflowed = true;
            item->placeIn(bar, layout.overflow);
        }
    }
    // The title centred in the bar when it fits there, else in the room between the items.
    if (titleWidth > 0) {
        const CGFloat room = std::max<CGFloat>(0, end - x);
        if (room >= std::min(titleWidth, shortestTitle)) {
            const CGFloat w = std::min(titleWidth, room);
            CGFloat left = std::round((width - w) / 2);
            left = std::clamp(left, x, end - w);
            const CGFloat h = titleView ? titleView->frame.size.height : barItemHeight;
            layout.title = CGRect::make(left, std::round((height - h) / 2), w, h);
            if (titleView) titleView->frame = layout.title;
        } else if (titleView) {
            titleView->frame = {};
        }
    }
    return layout;
}
}  // namespace

void NavigationBar::layoutSubviews() {
    NavigationController* owner = owner_.get();
    ViewController* top = owner ? owner->topViewController() : nullptr;
    if (!top) {
        layout_ = BarLayout{};
        return;
    }
    NavigationItem& item = top->navigationItem();
    // The bar draws the top item, and the title of the one below on its back button: both ask it to lay out
    // again when they change.
    item.setDrawnBy(this);
    std::optional<std::string> back;
    if (owner->viewControllers().size() > 1) {
        auto stack = owner->viewControllers();
        stack[stack.size() - 2]->navigationItem().setDrawnBy(this);
    }
    if (owner->viewControllers().size() > 1 && !item.hidesBackButton) {
        auto stack = owner->viewControllers();
        auto& below = *stack[stack.size() - 2];
        back = below.navigationItem().backButtonTitle;
        if (!back) back = below.navigationItem().title ? below.navigationItem().title : below.title();
        if (!back) back = "Back";
    }
    auto trailing = item.rightBarButtonItems;
    std::optional<std::string> title = item.title ? item.title : top->title();
    layout_ = layOutBar(*this, item.leftBarButtonItems, std::move(trailing), back, title, item.titleView);
    if (stacksSearch(item)) {
        // A stacked search field spans the line under the title, within the bar's margins.
        SearchBar& search = item.searchController->searchBar();
        search.frame = CGRect::make(barPadding, barLineHeight, std::max<CGFloat>(0, frame.size.width - 2 * barPadding),
                                    std::min<CGFloat>(44, stackedSearchHeight));
        search.setDrawnBy(this);
        search.layoutSubviews();
    } else if (item.searchController) {
        // The search field sits before the trailing items.
        SearchBar& search = item.searchController->searchBar();
        const CGFloat w = std::min<CGFloat>(220, frame.size.width / 3);
        CGFloat end = frame.size.width - barPadding;
        for (const auto& barItem : item.rightBarButtonItems) {
            if (barItem->placedIn.get() == this && !barItem->isOverflowed) end = std::min(end, barItem->placedFrame.minX() - barItemGap);
        }
        if (!layout_->overflowed.empty()) end = std::min(end, layout_->overflow.minX() - barItemGap);
        search.frame = CGRect::make(std::max<CGFloat>(0, end - w), std::round((frame.size.height - 44) / 2), w, 44);
        search.setDrawnBy(this);
        search.layoutSubviews();
    }
    // The views the bar places are no subviews of it: what changes in them asks the bar to lay out again.
    for (const auto* items : {&item.leftBarButtonItems, &item.rightBarButtonItems}) {
        for (const auto& barItem : *items) {
            if (!barItem->customView) continue;
            barItem->customView->setDrawnBy(this);
            barItem->customView->layoutSubviews();
        }
    }
    if (item.titleView) {
        item.titleView->setDrawnBy(this);
        item.titleView->layoutSubviews();
    }
}

void NavigationBar::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (layout_->back.size.width > 0) p.set("backFrame", rectValue(layout_->back));
    if (layout_->title.size.width > 0) p.set("titleFrame", rectValue(layout_->title));
    if (!layout_->overflowed.empty()) {
        p.set("overflowFrame", rectValue(layout_->overflow));
        foundation::Array ids;
        for (const auto& item : layout_->overflowed) ids.emplace_back(static_cast<std::int64_t>(item->identity()));
        p.set("overflow", std::move(ids));
    }
    if (NavigationController* owner = owner_.get()) {
        if (ViewController* top = owner->topViewController()) {
            auto title = top->navigationItem().title ? top->navigationItem().title : top->title();
            if (title) p.set("title", *title);
        }
        p.set("showsBackButton", owner->viewControllers().size() > 1);
    }
}

std::vector<const Node*> NavigationBar::childNodes() const {
    std::vector<const Node*> nodes = View::childNodes();
    if (NavigationController* owner = owner_.get()) {
        if (ViewController* top = owner->topViewController()) nodes.push_back(&top->navigationItem());
    }
    return nodes;
}

void Toolbar::layoutSubviews() {
    NavigationController* owner = owner_.get();
    ViewController* top = owner ? owner->topViewController() : nullptr;
    layout_ = top ? layOutBar(*this, top->toolbarItems, {}, std::nullopt, std::nullopt, nullptr) : BarLayout{};
    if (top) {
        for (const auto& item : top->toolbarItems) {
            if (!item || !item->customView) continue;
            item->customView->setDrawnBy(this);
            item->customView->layoutSubviews();
        }
    }
}

void Toolbar::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (!layout_->overflowed.empty()) {
        p.set("overflowFrame", rectValue(layout_->overflow));
        foundation::Array ids;
        for (const auto& item : layout_->overflowed) ids.emplace_back(static_cast<std::int64_t>(item->identity()));
        p.set("overflow", std::move(ids));
    }
}

std::vector<const Node*> Toolbar::childNodes() const {
    std::vector<const Node*> nodes = View::childNodes();
    if (NavigationController* owner = owner_.get()) {
        if (ViewController* top = owner->topViewController()) {
            for (const auto& item : top->toolbarItems) nodes.push_back(item.get());
        }
    }
    return nodes;
}

NavigationController::NavigationController(std::shared_ptr<ViewController> rootViewController) {
    if (rootViewController) addChild(std::move(rootViewController));
}

void NavigationController::loadView() {
    setView(std::make_shared<ContainerView>([owner = Weak<NavigationController>(this)] {
        if (NavigationController* navigation = owner.get()) navigation->layoutTop();
    }));
    navigationBar_ = std::make_shared<NavigationBar>(this);
    toolbar_ = std::make_shared<Toolbar>(this);
    view().addSubview(navigationBar_);
    view().addSubview(toolbar_);
    layoutTop();
}

NavigationBar& NavigationController::navigationBar() {
    loadViewIfNeeded();
    return *navigationBar_;
}

Toolbar& NavigationController::toolbar() {
    loadViewIfNeeded();
    return *toolbar_;
}

ViewController* NavigationController::topViewController() const {
    return children().empty() ? nullptr : children().back().get();
}

ViewController* NavigationController::visibleViewController() const {
    ViewController* top = topViewController();
    if (!top) return nullptr;
    ViewController* presented = top->presentedViewController();
    return presented && presented != presentedViewController() ? presented : top;
}

CGFloat NavigationController::navigationBarHeight() const {
    if (isNavigationBarHidden) return 0;
    ViewController* shown = topViewController();
    return barLineHeight + (shown && stacksSearch(shown->navigationItem()) ? stackedSearchHeight : 0);
}

void NavigationController::layoutTop() {
    if (!isViewLoaded()) return;
    View& container = view();
    const CGRect bounds = container.bounds();
    const CGFloat barHeight = navigationBarHeight();
    const CGFloat toolbarHeight = isToolbarHidden ? 0 : barLineHeight;
    navigationBar_->isHidden = isNavigationBarHidden;
    navigationBar_->frame = CGRect::make(0, 0, bounds.size.width, barHeight);
    toolbar_->isHidden = isToolbarHidden;
    toolbar_->frame = CGRect::make(0, bounds.size.height - toolbarHeight, bounds.size.width, toolbarHeight);
    if (ViewController* top = topViewController()) {
        install(container, *top,
                CGRect::make(0, barHeight, bounds.size.width, bounds.size.height - barHeight - toolbarHeight));
        // Views shown in the bars take the size their content needs; the bars place them where they keep them, so
        // that laying out again changes (and marks) nothing.
        auto fit = [](const std::shared_ptr<View>& view) {
            if (!view) return;
            layout::fitContent(*view, layout::compressedSize, layout::fittingSizeLevel, layout::fittingSizeLevel);
        };
        NavigationItem& item = top->navigationItem();
        for (const auto& barItem : item.leftBarButtonItems) fit(barItem->customView);
        for (const auto& barItem : item.rightBarButtonItems) fit(barItem->customView);
        fit(item.titleView);
        for (const auto& barItem : top->toolbarItems) fit(barItem->customView);
    }
}

void NavigationController::barsChanged() const {
    if (navigationBar_) navigationBar_->markChanged();
    if (toolbar_) toolbar_->markChanged();
}

void NavigationController::showTop(ViewController* previous, bool animated) {
    auto keep = weak_from_this().lock();
    barsChanged();
    ViewController* top = topViewController();
    const bool visible = isOnScreen(*this) || isBeingPresented();
    if (previous && previous != top) {
        if (visible) previous->beginAppearanceTransition(false, animated);
        if (View* old = previous->viewIfLoaded(); old && old->superview() == viewIfLoaded()) old->removeFromSuperview();
        if (visible) previous->endAppearanceTransition();
    }
    if (!top || top == previous) return;
    if (isViewLoaded()) layoutTop();
    if (visible) {
        top->beginAppearanceTransition(true, animated);
        top->endAppearanceTransition();
    }
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
    // The previous top stays alive until its view has left.
    std::shared_ptr<ViewController> previous = children().empty() ? nullptr : children().back();
    for (const auto& child : std::vector(children())) child->removeFromParent();
    for (auto& controller : controllers) addChild(controller);
    showTop(previous.get(), animated);
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    ViewController* previous = topViewController();
    addChild(std::move(controller));
    topViewController()->didMoveToParent(this);
    showTop(previous, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (children().size() < 2) return nullptr;
    auto popped = children().back();
    popped->willMoveToParent(nullptr);
    popped->removeFromParent();
    barsChanged();
    ViewController* top = topViewController();
    const bool visible = isOnScreen(*this);
    if (visible) popped->beginAppearanceTransition(false, animated);
    if (View* old = popped->viewIfLoaded()) old->removeFromSuperview();
    if (visible) popped->endAppearanceTransition();
    if (isViewLoaded()) layoutTop();
    if (visible && top) {
        top->beginAppearanceTransition(true, animated);
        top->endAppearanceTransition();
    }
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    std::vector<std::shared_ptr<ViewController>> popped;
    while (children().size() > 1) popped.insert(popped.begin(), popViewController(animated));
    return popped;
}

ViewController* NavigationController::visibleDescendant() {
    ViewController* top = topViewController();
    return top ? top->visibleDescendant() : this;
}

std::vector<ViewController*> NavigationController::appearanceChildren() const {
    if (ViewController* top = topViewController()) return {top};
    return {};
}

std::vector<const Node*> TabBar::childNodes() const {
    std::vector<const Node*> nodes;
    if (TabBarController* owner = owner_.get()) {
        for (const auto& controller : owner->viewControllers()) appendNode(nodes, controller->tabBarItem.get());
    }
    return nodes;
}

void TabBarController::loadView() {
    ViewController::loadView();
    tabBar_ = std::make_shared<TabBar>(this);
    view().addSubview(tabBar_);
    showSelected();
}

TabBar& TabBarController::tabBar() {
    loadViewIfNeeded();
    return *tabBar_;
}

void TabBarController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("selectedIndex", static_cast<std::int64_t>(selectedIndex_));
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool) {
    ViewController* previous = selectedViewController();
    const bool visible = isOnScreen(*this);
    if (previous && visible) previous->beginAppearanceTransition(false, false);
    for (const auto& child : std::vector(children())) {
        if (View* old = child->viewIfLoaded(); old && old->superview() == viewIfLoaded()) old->removeFromSuperview();
        child->removeFromParent();
    }
    if (previous && visible) previous->endAppearanceTransition();
    for (auto& controller : controllers) addChild(controller);
    selectedIndex_ = 0;
    markChanged();
    if (tabBar_) tabBar_->markChanged();
    showSelected();
}

ViewController* TabBarController::selectedViewController() const {
    return selectedIndex_ < children().size() ? children()[selectedIndex_].get() : nullptr;
}

void TabBarController::setSelectedIndex(std::size_t index) {
    if (index >= children().size() || index == selectedIndex_) return;
    ViewController* previous = selectedViewController();
    const bool visible = isOnScreen(*this);
    if (previous) {
        if (visible) previous->beginAppearanceTransition(false, false);
        if (View* old = previous->viewIfLoaded(); old && old->superview() == viewIfLoaded()) old->removeFromSuperview();
        if (visible) previous->endAppearanceTransition();
    }
    selectedIndex_ = index;
    markChanged();
    if (tabBar_) tabBar_->markChanged();
    showSelected();
}

void TabBarController::showSelected() {
    if (!isViewLoaded()) return;
    ViewController* selected = selectedViewController();
    const CGRect bounds = view().bounds();
    tabBar_->frame = CGRect::make(0, bounds.size.height - tabBarHeight, bounds.size.width, tabBarHeight);
    if (!selected) return;
    install(view(), *selected, CGRect::make(0, 0, bounds.size.width, bounds.size.height - tabBarHeight));
    if (isOnScreen(*this) && !selected->isVisible()) {
        selected->beginAppearanceTransition(true, false);
        selected->endAppearanceTransition();
    }
}

void TabBarController::userSelectTab(std::size_t index) {
    if (index >= children().size()) return;
    ViewController& controller = *children()[index];
    if (auto* d = delegate.get(); d && !d->tabBarControllerShouldSelect(*this, controller)) return;
    setSelectedIndex(index);
    if (auto* d = delegate.get()) d->tabBarControllerDidSelect(*this, controller);
}

ViewController* TabBarController::visibleDescendant() {
    ViewController* selected = selectedViewController();
    return selected ? selected->visibleDescendant() : this;
}

std::vector<ViewController*> TabBarController::appearanceChildren() const {
    if (ViewController* selected = selectedViewController()) return {selected};
    return {};
}

void SplitViewController::loadView() {
    ViewController::loadView();
    layoutColumns();
}

void SplitViewController::encodeProperties(foundation::Object& p) const {
    ViewController::encodeProperties(p);
    p.set("collapsed", isCollapsed());
}

std::shared_ptr<ViewController> SplitViewController::wrapped(Column column) const {
    auto found = columns_.find(column);
    return found == columns_.end() ? nullptr : found->second;
}

void SplitViewController::setViewController(std::shared_ptr<ViewController> controller, Column column) {
    if (auto old = wrapped(column)) {
        if (View* view = old->viewIfLoaded()) view->removeFromSuperview();
        old->removeFromParent();
    }
    given_[column] = controller;
    std::shared_ptr<ViewController> shown = controller;
    if (column != Column::compact && controller && !std::dynamic_pointer_cast<NavigationController>(controller)) {
        shown = std::make_shared<NavigationController>(controller);
    }
    columns_[column] = shown;
    if (shown) addChild(shown);
    layoutColumns();
}

ViewController* SplitViewController::viewController(Column column) const {
    auto found = given_.find(column);
    return found == given_.end() ? nullptr : found->second.get();
}

void SplitViewController::show(Column column) {
    hidden_[column] = false;
    layoutColumns();
}

void SplitViewController::hide(Column column) {
    hidden_[column] = true;
    layoutColumns();
}

bool SplitViewController::isColumnShown(Column column) const {
    if (!wrapped(column)) return false;
    if (isCollapsed()) return column == Column::compact;
    if (column == Column::compact) return false;
    auto found = hidden_.find(column);
    return found == hidden_.end() || !found->second;
}

bool SplitViewController::isCollapsed() const { return traitCollection().horizontalSizeClass == SizeClass::compact; }

std::vector<ViewController*> SplitViewController::appearanceChildren() const {
    std::vector<ViewController*> shown;
    for (Column column : {Column::primary, Column::supplementary, Column::secondary, Column::compact}) {
        if (isColumnShown(column)) shown.push_back(wrapped(column).get());
    }
    return shown;
}

void SplitViewController::layoutColumns() {
    if (!isViewLoaded()) return;
    auto keep = weak_from_this().lock();
    const CGRect bounds = view().bounds();
    CGFloat x = 0;
    for (Column column : {Column::primary, Column::supplementary, Column::secondary, Column::compact}) {
        auto controller = wrapped(column);
        if (!controller) continue;
        if (!isColumnShown(column)) {
            if (controller->isVisible()) {
                controller->beginAppearanceTransition(false, false);
                controller->endAppearanceTransition();
            }
            if (View* v = controller->viewIfLoaded(); v && v->superview() == viewIfLoaded()) v->removeFromSuperview();
            continue;
        }
        const bool last = column == Column::secondary || column == Column::compact;
        const CGFloat width = last ? bounds.size.width - x : preferredPrimaryColumnWidth;
        install(view(), *controller, CGRect::make(x, 0, width, bounds.size.height));
        x += width;
        if (isVisible() && !controller->isVisible()) {
            controller->beginAppearanceTransition(true, false);
            controller->endAppearanceTransition();
        }
    }
    const bool collapsed = isCollapsed();
    if (!wasCollapsed_ || *wasCollapsed_ != collapsed) markChanged();
    if (wasCollapsed_ && *wasCollapsed_ != collapsed) {
        if (auto* d = delegate.get()) {
            if (collapsed) d->splitViewControllerDidCollapse(*this);
            else d->splitViewControllerDidExpand(*this);
        }
    }
    wasCollapsed_ = collapsed;
}

void SplitViewController::traitCollectionDidChange(const TraitCollection& previous) {
    ViewController::traitCollectionDidChange(previous);
    layoutColumns();
}

void SplitViewController::viewWillTransitionToSize(CGSize size, TransitionCoordinator& coordinator) {
    for (ViewController* child : appearanceChildren()) child->viewWillTransitionToSize(size, coordinator);
}

ViewController* SplitViewController::visibleDescendant() {
    if (isCollapsed()) {
        auto compact = wrapped(Column::compact);
        return compact ? compact->visibleDescendant() : this;
    }
    auto secondary = wrapped(Column::secondary);
    return secondary ? secondary->visibleDescendant() : this;
}

}  // namespace ui
