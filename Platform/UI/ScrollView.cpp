#include "Platform/UI/ScrollView.h"

#include <algorithm>

#include "Platform/UI/MainQueue.h"
#include "Platform/UI/Window.h"

namespace ui {

void ScrollView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    const CGSize size = contentSize();
    p.set("contentSize", foundation::Array{size.width, size.height});
    p.set("contentOffset", foundation::Array{contentOffset_->x, contentOffset_->y});
    if (contentInset != EdgeInsets{}) {
        p.set("contentInset", foundation::Array{contentInset->top, contentInset->left, contentInset->bottom, contentInset->right});
    }
    if (!isScrollEnabled) p.set("scrollEnabled", false);
    if (!showsHorizontalScrollIndicator && !showsVerticalScrollIndicator) p.set("indicators", false);
}

CGSize ScrollView::viewportSize() const {
    if (renderedSize_ && renderedSize_->width > 0 && renderedSize_->height > 0) return *renderedSize_;
    CGSize size = frame.size;
    if (size.height <= 0) size.height = Screen::main().bounds.size.height;
    if (size.width <= 0) size.width = Screen::main().bounds.size.width;
    return size;
}

EdgeInsets ScrollView::adjustedContentInset() const {
    const EdgeInsets safe = safeAreaInsets();
    return {contentInset->top + safe.top, contentInset->left + safe.left, contentInset->bottom + safe.bottom,
            contentInset->right + safe.right};
}

CGPoint ScrollView::minimumContentOffset() const {
    const EdgeInsets inset = adjustedContentInset();
    return {-inset.left, -inset.top};
}

CGPoint ScrollView::maximumContentOffset() const {
    const EdgeInsets inset = adjustedContentInset();
    const CGSize size = contentSize(), viewport = viewportSize();
    const CGPoint minimum = minimumContentOffset();
    return {std::max(minimum.x, size.width + inset.right - viewport.width),
            std::max(minimum.y, size.height + inset.bottom - viewport.height)};
}

CGPoint ScrollView::clamped(CGPoint offset) const {
    const CGPoint minimum = minimumContentOffset(), maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

void ScrollView::moveTo(CGPoint offset) {
    if (offset == contentOffset_) return;
    contentOffset_ = offset;
    auto keepAlive = weak_from_this().lock();
    contentOffsetDidChange();
    if (ScrollViewDelegate* d = scrollViewDelegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(CGPoint offset, bool animated) {
    moveTo(offset);
    if (!animated) return;
    Weak<ScrollView> weakSelf(this);
    MainQueue::shared().async([weakSelf] {
        if (ScrollView* self = weakSelf.get()) {
            if (ScrollViewDelegate* d = self->scrollViewDelegate()) d->scrollViewDidEndScrollingAnimation(*self);
        }
    });
}

void ScrollView::scrollRectToVisible(CGRect rect, bool animated) {
    // What shows is the viewport less its insets: a row under a bar or a sheet the insets make room for is not
    // visible.
    const EdgeInsets inset = adjustedContentInset();
    const CGSize viewport = viewportSize();
    const CGRect visible = CGRect::make(contentOffset_->x + inset.left, contentOffset_->y + inset.top,
                                        std::max<CGFloat>(0, viewport.width - inset.left - inset.right),
                                        std::max<CGFloat>(0, viewport.height - inset.top - inset.bottom));
    CGPoint offset = contentOffset_;
    if (rect.minY() < visible.minY()) offset.y = rect.minY() - inset.top;
    else if (rect.maxY() > visible.maxY()) offset.y = std::min(rect.minY(), rect.maxY() - visible.size.height) - inset.top;
    if (rect.minX() < visible.minX()) offset.x = rect.minX() - inset.left;
    else if (rect.maxX() > visible.maxX()) offset.x = std::min(rect.minX(), rect.maxX() - visible.size.width) - inset.left;
    setContentOffset(clamped(offset), animated);
}

void ScrollView::userScroll(CGPoint to, std::optional<CGPoint> coastTo) {
    if (!isScrollEnabled || !isUserInteractionEnabled) return;
    auto keepAlive = weak_from_this().lock();
    isTracking_ = true;
    if (ScrollViewDelegate* d = scrollViewDelegate()) d->scrollViewWillBeginDragging(*this);
    moveTo(clamped(to));
    isTracking_ = false;
    const bool decelerates = coastTo && clamped(*coastTo) != contentOffset_;
    if (ScrollViewDelegate* d = scrollViewDelegate()) d->scrollViewDidEndDragging(*this, decelerates);
    if (!decelerates) return;
    isDecelerating_ = true;
    if (ScrollViewDelegate* d = scrollViewDelegate()) d->scrollViewWillBeginDecelerating(*this);
    moveTo(clamped(*coastTo));
    isDecelerating_ = false;
    if (ScrollViewDelegate* d = scrollViewDelegate()) d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::setRenderedSize(std::optional<CGSize> size) {
    if (size == renderedSize_) return;
    renderedSize_ = size;
    auto keepAlive = weak_from_this().lock();
    contentOffsetDidChange();
}

void ScrollView::userScrollToTop() {
    if (!scrollsToTop) return;
    ScrollViewDelegate* d = scrollViewDelegate();
    if (d && !d->scrollViewShouldScrollToTop(*this)) return;
    moveTo({contentOffset_->x, minimumContentOffset().y});
    if ((d = scrollViewDelegate())) d->scrollViewDidScrollToTop(*this);
}

}  // namespace ui
