#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "Platform/UI/Gesture.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/ViewAccessibility.h"
#include "Platform/UI/ViewController.h"
#include "Platform/UI/Window.h"

namespace ui {

namespace {
std::vector<TextRun> labelRuns(const Label& label) {
    std::vector<TextRun> runs;
    if (const auto& attributed = label.attributedText()) {
        for (const auto& run : attributed->runs) runs.push_back({run.text, run.font.value_or(label.font)});
    } else if (label.text()) {
        runs.push_back({*label.text(), label.font});
    }
    if (label.numberOfLines == 1) {
        for (auto& run : runs) run.text = singleLine(run.text);
    }
    return runs;
}
}  // namespace


std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& other, CGFloat constant) const {
    return std::make_shared<LayoutConstraint>(*this, other, 1, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(const LayoutAnchor& other, CGFloat multiplier,
                                                           CGFloat constant) const {
    return std::make_shared<LayoutConstraint>(*this, other, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraint(CGFloat constant) const {
    return std::make_shared<LayoutConstraint>(*this, std::nullopt, 1, constant);
}

CGRect LayoutGuide::layoutFrame() const {
    const CGRect bounds = owner_->bounds();
    auto inset = [&](EdgeInsets e) {
        return CGRect::make(e.left, e.top, std::max(0.0, bounds.size.width - e.left - e.right),
                            std::max(0.0, bounds.size.height - e.top - e.bottom));
    };
    switch (kind_) {
        case LayoutGuideKind::bounds: return bounds;
        case LayoutGuideKind::safeArea: return inset(owner_->safeAreaInsets());
        case LayoutGuideKind::layoutMargins: {
            const EdgeInsets safe = owner_->safeAreaInsets(), margins = owner_->layoutMargins;
            return inset({safe.top + margins.top, safe.left + margins.left, safe.bottom + margins.bottom,
                          safe.right + margins.right});
        }
        case LayoutGuideKind::readableContent: {
            // Readable width is capped so lines stay short on wide screens.
            CGRect frame = owner_->layoutMarginsGuide().layoutFrame();
            const CGFloat readable = std::min(frame.size.width, 672.0);
            frame.origin.x += (frame.size.width - readable) / 2;
            frame.size.width = readable;
            return frame;
        }
    }
    return bounds;
}

LayoutConstraint::LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, CGFloat multiplier,
                                   CGFloat constantValue)
    : constant(this, constantValue), first_(std::move(first)), second_(std::move(second)), multiplier_(multiplier) {}

void LayoutConstraint::markView() const {
    if (!isActive_) return;
    if (View* view = first_.view.get()) view->markChanged();
}

namespace {
View* secondView(const LayoutConstraint& c) { return c.secondAnchor() ? c.secondAnchor()->view.get() : nullptr; }

// By view, the active constraints another view holds that relate it to this one (their second anchor is this
// view); an entry goes with its view. Never freed, so that views freed at exit still find it.
std::unordered_map<const View*, std::vector<std::weak_ptr<LayoutConstraint>>>& relatedConstraints() {
    static auto* map = new std::unordered_map<const View*, std::vector<std::weak_ptr<LayoutConstraint>>>;
    return *map;
}
}  // namespace

void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) {
        if (View* view = c->first_.view.get(); view && !c->isActive_) {
            c->isActive_ = true;
            view->constraints_.push_back(c);
            view->markChanged();
            if (View* other = secondView(*c); other && other != view) {
                // Constraints freed with the view that held them are forgotten as others are added.
                auto& related = relatedConstraints()[other];
                std::erase_if(related, [](const auto& r) { return r.expired(); });
                related.push_back(c);
            }
        }
    }
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    for (const auto& c : constraints) {
        if (View* view = c->first_.view.get(); view && c->isActive_) view->markChanged();
        c->isActive_ = false;
        if (View* view = c->first_.view.get()) std::erase(view->constraints_, c);
        auto& map = relatedConstraints();
        if (auto found = map.find(secondView(*c)); found != map.end()) {
            std::erase_if(found->second, [&c](const auto& related) {
                auto held = related.lock();
                return !held || held == c;
            });
            if (found->second.empty()) map.erase(found);
        }
    }
}

void LayoutConstraint::setActive(bool active) {
    if (active) activate({shared_from_this()});
    else deactivate({shared_from_this()});
}

View::View(CGRect frameValue) : frame(this, frameValue) {}

namespace {
// Views given more than a label, by the view; an entry goes with its view.
std::unordered_map<const View*, ViewAccessibility>& accessibilities() {
    static std::unordered_map<const View*, ViewAccessibility> map;
    return map;
}
}  // namespace

// What is changed through the reference shows on the next frame.
ViewAccessibility& accessibility(View& view) {
    view.markChanged();
    return accessibilities()[&view];
}

ViewAccessibility* accessibilityOf(const View& view) {
    auto& map = accessibilities();
    if (map.empty()) return nullptr;
    const auto found = map.find(&view);
    return found == map.end() ? nullptr : &found->second;
}

View::~View() {
    if (!accessibilities().empty()) accessibilities().erase(this);
    if (!relatedConstraints().empty()) relatedConstraints().erase(this);
    for (auto& subview : subviews_) subview->superview_ = nullptr;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
    if (!view || view.get() == this) return;
    if (View* old = view->superview()) {
        auto keep = view;
        std::erase(old->subviews_, keep);
        if (old == this && index > subviews_.size()) index = subviews_.size();
    }
    if (View* old = view->superview(); old && old != this) old->markChanged();
    markChanged();
    view->superview_ = this;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
}

void View::removeFromSuperview() {
    View* parent = superview();
    if (!parent) return;
    auto keepAlive = sharedSelf<View>();
    parent->markChanged();
    // Constraints that relate the view, or a view below it, to a view outside it go with it: they would
    // otherwise stay with the view (or the other one), and a view added back and constrained again would carry
    // both, more each time.
    std::vector<std::shared_ptr<LayoutConstraint>> severed;
    const auto outside = [this](View* view) { return view && !view->isDescendant(this); };
    std::vector<View*> below{this};
    while (!below.empty()) {
        View* view = below.back();
        below.pop_back();
        for (const auto& c : view->constraints_) {
            if (outside(secondView(*c))) severed.push_back(c);
        }
        if (auto found = relatedConstraints().find(view); found != relatedConstraints().end()) {
            for (const auto& related : found->second) {
                if (auto c = related.lock(); c && c->isActive() && outside(c->firstAnchor().view.get())) severed.push_back(c);
            }
        }
        for (const auto& subview : view->subviews_) below.push_back(subview.get());
    }
    if (!severed.empty()) LayoutConstraint::deactivate(severed);
    if (auto* stack = dynamic_cast<StackView*>(parent)) stack->removeArrangedSubview(keepAlive);
    std::erase(parent->subviews_, keepAlive);
    superview_ = nullptr;
    if (Responder* first = firstResponder(); first) {
        if (auto* firstView = dynamic_cast<View*>(first); firstView && firstView->isDescendant(this)) {
            first->resignFirstResponder();
        }
    }
}

bool View::isDescendant(const View* ancestor) const {
    for (const View* view = this; view; view = view->superview()) {
        if (view == ancestor) return true;
    }
    return false;
}

void View::setOwningController(ViewController* controller) {
    if (owningController_.get() != controller) markChanged();
    owningController_ = controller;
}

Window* View::window() const {
    const View* top = this;
    while (top->superview()) top = top->superview();
    return dynamic_cast<Window*>(const_cast<View*>(top));
}

Responder* View::nextResponder() const {
    if (ViewController* controller = owningController()) return controller;
    return superview();
}

Color View::effectiveTintColor() const {
    for (const View* view = this; view; view = view->superview()) {
        if (view->tintColor) return *view->tintColor;
    }
    return Color::systemBlue();
}

bool View::isHiddenInHierarchy() const {
    for (const View* view = this; view; view = view->superview()) {
        if (view->isHidden) return true;
    }
    return false;
}

EdgeInsets View::safeAreaInsets() const { return ownSafeAreaInsets_.value_or(EdgeInsets{}); }

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) { LayoutConstraint::activate({std::move(constraint)}); }

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
    LayoutConstraint::activate(constraints);
}

void View::removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint) {
    LayoutConstraint::deactivate({constraint});
}

std::optional<CGFloat> View::constrainedLength(LayoutAttribute attribute) const {
    const LayoutConstraint* best = nullptr;
    for (const auto& c : constraints_) {
        if (c->firstAnchor().attribute != attribute || c->firstAnchor().guide != LayoutGuideKind::bounds) continue;
        if (!best || c->priority > best->priority) best = c.get();
    }
    if (!best) return std::nullopt;
    if (!best->secondAnchor()) return best->constant;
    const View* other = best->secondAnchor()->view.get();
    if (!other) return std::nullopt;
    const LayoutAttribute of = best->secondAnchor()->attribute;
    if (of != LayoutAttribute::width && of != LayoutAttribute::height) return std::nullopt;
    const CGFloat length = of == LayoutAttribute::width ? other->frame.size.width : other->frame.size.height;
    return length * best->multiplier() + best->constant;
}

namespace {
int layingOutEverything = 0;
}  // namespace

View::LayoutEverything::LayoutEverything() { layingOutEverything += 1; }
View::LayoutEverything::~LayoutEverything() { layingOutEverything -= 1; }

void View::setNeedsLayout() const {
    for (const View* view = this; view; view = view->superview()) view->needsLayout_ = true;
}

void View::moveTo(CGRect next) {
    const bool needed = needsLayout_;
    const bool sameSize = frame.size == next.size;
    frame = next;
    if (sameSize && !needed) needsLayout_ = false;
}

void View::layoutIfNeeded() {
    if (!needsLayout_ && layingOutEverything == 0) return;
    layoutSubviews();
    needsLayout_ = false;
}

void View::layoutSubviews() {
    // Placed with the pass that laid out this view: nothing more to do here.
    if (laidOutByEnclosingPass_) return;
    layout::layOutSubviews(*this);
}

CGRect View::convertToAncestor(CGRect rect, const View* ancestor) const {
    for (const View* view = this; view && view != ancestor; view = view->superview()) {
        rect.origin.x += view->frame.origin.x;
        rect.origin.y += view->frame.origin.y;
    }
    return rect;
}

namespace {
// A point of a view in the coordinates of the root of its tree, and that root.
std::pair<CGPoint, const View*> toRoot(const View* view, CGPoint point) {
    while (const View* parent = view->superview()) {
        point.x += view->frame.origin.x;
        point.y += view->frame.origin.y;
        if (auto* scroll = dynamic_cast<const ScrollView*>(parent)) {
            point.x -= scroll->contentOffset().x;
            point.y -= scroll->contentOffset().y;
        }
        view = parent;
    }
    return {point, view};
}
}  // namespace

CGPoint View::convert(CGPoint point, const View* to) const {
    if (!to || to == this) return point;
    const auto [inRoot, root] = toRoot(this, point);
    const auto [origin, otherRoot] = toRoot(to, CGPoint{});
    (void)root;
    (void)otherRoot;
    return {inRoot.x - origin.x, inRoot.y - origin.y};
}

View* View::hitTest(CGPoint point) {
    if (isHidden || !isUserInteractionEnabled || alpha < 0.01 || !pointInside(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        if (View* hit = (*it)->hitTest(convert(point, it->get()))) return hit;
    }
    return this;
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
    if (!recognizer) return;
    if (View* old = recognizer->view(); old && old != this) old->removeGestureRecognizer(recognizer.get());
    recognizer->view_ = this;
    markChanged();
    if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) == recognizers_.end()) recognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    markChanged();
    std::erase_if(recognizers_, [&](const auto& r) { return r.get() == recognizer; });
}

void View::addInteraction(std::shared_ptr<Interaction> interaction) {
    if (!interaction) return;
    interaction->view_ = this;
    markChanged();
    interactions_.push_back(std::move(interaction));
}

void View::updateFocus(bool focused, const FocusUpdateContext& context) {
    if (isFocused_ != focused) markChanged();
    isFocused_ = focused;
    didUpdateFocus(context);
}

TraitCollection View::traitCollection() const {
    TraitCollection traits;
    if (Window* w = window()) traits = w->traitCollection();
    for (const View* view = this; view; view = view->superview()) {
        UserInterfaceStyle style = view->overrideUserInterfaceStyle;
        if (style == UserInterfaceStyle::unspecified && view->owningController()) {
            style = view->owningController()->overrideUserInterfaceStyle;
        }
        if (style != UserInterfaceStyle::unspecified) {
            traits.userInterfaceStyle = style;
            break;
        }
    }
    return traits;
}

void View::traitCollectionDidChange(const TraitCollection&) {}

bool View::endEditing(bool force) {
    auto* first = dynamic_cast<View*>(firstResponder());
    if (!first || !first->isDescendant(this)) return true;
    if (first->resignFirstResponder()) return true;
    if (!force) return false;
    first->Responder::resignFirstResponder();
    return true;
}

void View::collectTexts(std::vector<std::string>& texts) const {
    for (const auto& subview : subviews_) {
        if (!subview->isHidden) subview->collectTexts(texts);
    }
}

void View::encodeProperties(foundation::Object& p) const {
    p.set("frame", foundation::Array{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height});
    if (isHidden) p.set("hidden", true);
    if (alpha != 1) p.set("alpha", alpha.get());
    if (tag != 0) p.set("tag", tag);
    if (backgroundColor) p.set("backgroundColor", backgroundColor->encoded());
    if (tintColor) p.set("tintColor", tintColor->encoded());
    if (layer.borderWidth > 0) p.set("borderWidth", layer.borderWidth.get());
    if (layer.borderColor) p.set("borderColor", layer.borderColor->encoded());
    if (layer.cornerRadius > 0) p.set("cornerRadius", layer.cornerRadius.get());
    if (accessibilityLabel) p.set("accessibilityLabel", *accessibilityLabel);
    if (accessibilityValue) p.set("accessibilityValue", *accessibilityValue);
    if (accessibilityTraits != AccessibilityTraits::none) {
        foundation::Array traits;
        for (const auto& [trait, name] : {std::pair{AccessibilityTraits::selected, "selected"},
                                          std::pair{AccessibilityTraits::notEnabled, "notEnabled"},
                                          std::pair{AccessibilityTraits::header, "header"},
                                          std::pair{AccessibilityTraits::toggleButton, "toggleButton"}}) {
            if (contains(accessibilityTraits, trait)) traits.push_back(name);
        }
        p.set("accessibilityTraits", std::move(traits));
    }
    if (const ViewAccessibility* more = accessibilityOf(*this)) {
        if (more->header) p.set("accessibilityHeader", true);
        if (more->adjustable) p.set("accessibilityAdjustable", true);
        if (more->value && !accessibilityValue) p.set("accessibilityValue", *more->value);
    }
    if (isFocused_) p.set("focused", true);
    if (overrideUserInterfaceStyle != UserInterfaceStyle::unspecified) {
        p.set("userInterfaceStyle", overrideUserInterfaceStyle == UserInterfaceStyle::dark ? "dark" : "light");
    }
}

std::vector<const Node*> View::childNodes() const {
    std::vector<const Node*> nodes;
    for (const auto& subview : subviews_) nodes.push_back(subview.get());
    for (const auto& recognizer : recognizers_) nodes.push_back(recognizer.get());
    for (const auto& interaction : interactions_) nodes.push_back(interaction.get());
    return nodes;
}

void Label::setText(std::optional<std::string> text) {
    if (text == text_ && !attributedText_) return;
    markChanged();
    text_ = std::move(text);
    attributedText_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    if (text == attributedText_) return;
    markChanged();
    text_ = text ? std::optional<std::string>(text->string()) : std::nullopt;
    attributedText_ = std::move(text);
}

void Label::collectTexts(std::vector<std::string>& texts) const {
    if (text_ && !text_->empty()) texts.push_back(*text_);
}

void Label::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    // Where the text wraps at the label's width: the renderer breaks its lines there.
    if (numberOfLines != 1 && frame.size.width > 0) {
        const TextSize size = measureText(labelRuns(*this), frame.size.width, numberOfLines);
        if (!size.breaks.empty()) {
            foundation::Array breaks;
            for (std::size_t at : size.breaks) breaks.emplace_back(static_cast<std::int64_t>(at));
            p.set("breaks", std::move(breaks));
        }
    }
    if (attributedText_) p.set("attributedText", attributedText_->encoded());
    else if (text_) p.set("text", *text_);
    p.set("font", font->description());
    p.set("textColor", textColor->encoded());
    if (textAlignment != TextAlignment::natural) p.set("textAlignment", static_cast<int>(textAlignment.get()));
    p.set("numberOfLines", numberOfLines.get());
    // Texts that may end in "…" when they do not fit; others must fit.
    if (lineBreakMode == LineBreakMode::byTruncatingTail || lineBreakMode == LineBreakMode::byTruncatingHead ||
        lineBreakMode == LineBreakMode::byTruncatingMiddle) {
        p.set("truncates", true);
    }
}


CGSize Label::intrinsicContentSize() const {
    const TextSize size = measureText(labelRuns(*this), 0, numberOfLines);
    return {size.width, size.height};
}

std::optional<CGFloat> Label::heightForWidth(CGFloat width) const {
    if (numberOfLines == 1) return std::nullopt;
    return measureText(labelRuns(*this), std::max<CGFloat>(1, width), numberOfLines).height;
}

CGSize ImageView::intrinsicContentSize() const {
    if (!image) return {0, 0};
    // A symbol is drawn as a glyph a line of its text style high and wide.
    Font font = Font::preferredFont(TextStyle::body);
    CGFloat scale = 1;
    if (const auto& configuration = preferredSymbolConfiguration ? preferredSymbolConfiguration : std::optional(image->configuration())) {
        if (configuration->textStyle) font = Font::preferredFont(*configuration->textStyle);
        if (configuration->scale == SymbolScale::small) scale = 0.8;
        if (configuration->scale == SymbolScale::large) scale = 1.25;
    }
    const CGFloat side = std::ceil(lineHeight(font) * scale);
    return {side, side};
}

CGSize ActivityIndicatorView::intrinsicContentSize() const {
    const CGFloat side = style == ActivityIndicatorStyle::large ? 37 : 20;
    return {side, side};
}

void ImageView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (image) p.set("image", image->description());
}

StackView::StackView(std::vector<std::shared_ptr<View>> arrangedSubviews) {
    for (auto& view : arrangedSubviews) addArrangedSubview(std::move(view));
}

void StackView::addArrangedSubview(std::shared_ptr<View> view) {
    view->translatesAutoresizingMaskIntoConstraints = false;
    std::erase(arranged_, view);
    arranged_.push_back(view);
    if (view->superview() != this) addSubview(view);
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) { std::erase(arranged_, view); }

void StackView::setCustomSpacing(CGFloat value, const View* after) {
    std::erase_if(customSpacings_, [&](const auto& entry) { return entry.first.get() == after; });
    customSpacings_.push_back({const_cast<View*>(after), value});
}

std::optional<CGFloat> StackView::customSpacing(const View* after) const {
    for (const auto& [view, value] : customSpacings_) {
        if (view.get() == after) return value;
    }
    return std::nullopt;
}

void StackView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    p.set("axis", axis == LayoutAxis::horizontal ? "horizontal" : "vertical");
    p.set("spacing", spacing);
}

void ActivityIndicatorView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    p.set("style", style == ActivityIndicatorStyle::large ? "large" : "medium");
    p.set("animating", isAnimating_.get());
    if (color) p.set("color", color->encoded());
}

void VisualEffectView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    p.set("effect", effect);
}

}  // namespace ui
