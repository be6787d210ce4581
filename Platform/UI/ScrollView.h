#pragma once
// Scroll views: a viewport of the view's frame size over a content of `contentSize`, moved by `contentOffset`.
// Tables and collection views display only what lies in (or near) the viewport. A renderer reports the user's
// scrolling through `userScroll`, which tracks, drags and decelerates as a finger would, telling the delegate.

#include <optional>
#include <string>

#include "Platform/UI/View.h"

namespace ui {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

class ScrollView : public View {
public:
    std::string kind() const override { return "ScrollView"; }
    void encodeProperties(foundation::Object& properties) const override;

    // Tables and collection views answer their own delegates here.
    WeakDelegate<ScrollViewDelegate> delegate;

    CGPoint contentOffset() const { return contentOffset_; }
    // Moves the viewport without clamping, as the toolkit does for offsets set in code; tells the delegate when
    // the offset changed (animated moves finish on the next turn of the main queue with the animation's end).
    void setContentOffset(CGPoint offset, bool animated = false);
    virtual CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size) { contentSize_ = size; }
    Tracked<EdgeInsets> contentInset{this};
    EdgeInsets verticalScrollIndicatorInsets;
    // The inset the content is scrolled within: the own inset plus the safe area.
    EdgeInsets adjustedContentInset() const;
    Tracked<bool> isScrollEnabled{this, true};
    bool alwaysBounceVertical = false;
    Tracked<bool> showsVerticalScrollIndicator{this, true};
    Tracked<bool> showsHorizontalScrollIndicator{this, true};
    bool isDirectionalLockEnabled = false;
    bool scrollsToTop = true;

    bool isTracking() const { return isTracking_; }
    bool isDragging() const { return isTracking_; }
    bool isDecelerating() const { return isDecelerating_; }

    // The part of the content on screen, in content coordinates.
    CGRect visibleRect() const { return CGRect{contentOffset_, viewportSize()}; }
    // The offsets a user can reach: from minus the top inset to the end of the content (never below the start).
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    // Scrolls the least distance that brings the rectangle (content coordinates) on screen.
    void scrollRectToVisible(CGRect rect, bool animated);

    // What a user does: drags the content to `to` (clamped to the reachable offsets), lifting the finger there;
    // with `coastTo` the content then decelerates to that offset. The delegate hears will-begin-dragging, one
    // did-scroll per change while tracking, did-end-dragging, and the deceleration's did-scroll and its end.
    void userScroll(CGPoint to, std::optional<CGPoint> coastTo = std::nullopt);
    // A tap on the status bar: back to the top when the delegate agrees.
    void userScrollToTop();
    // The size a renderer draws the scroll view at, when its own layout differs from the frame: the viewport
    // follows it (tables then display the rows the person can see). None: the frame's size.
    void setRenderedSize(std::optional<CGSize> size);
    std::optional<CGSize> renderedSize() const { return renderedSize_; }

protected:
    // The viewport: the size a renderer draws it at, else the frame's size, or before the first layout the main
    // screen's.
    CGSize viewportSize() const;
    virtual ScrollViewDelegate* scrollViewDelegate() const { return delegate.get(); }
    // The offset moved; subclasses bring their displayed content up to date before the delegate hears of it.
    virtual void contentOffsetDidChange() {}
    CGPoint clamped(CGPoint offset) const;

private:
    void moveTo(CGPoint offset);

    Tracked<CGPoint> contentOffset_{this};
    Tracked<CGSize> contentSize_{this};
    std::optional<CGSize> renderedSize_;
    bool isTracking_ = false;
    bool isDecelerating_ = false;
};

}  // namespace ui
