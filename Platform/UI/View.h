#pragma once
// Views, layout constraints and the views that only show things (labels, images, stacks, spinners).
//
// Layout is constraint layout (Layout.h): a view's edges, centre and lengths set equal to those of another view,
// a layout guide of it, or a constant, at a priority, solved together with the views' intrinsic content sizes
// (texts measured in the fonts the renderer draws with, TextLayout.h) and stack views' arrangements. Frames are
// what renderers draw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Appearance.h"
#include "Platform/UI/Responder.h"
#include "Platform/UI/Tracked.h"

namespace ui {

class View;
class ViewController;
class Window;
class GestureRecognizer;
class Interaction;

// A row (or item) in a section of a table or collection view.
struct IndexPath {
    int section = 0;
    int row = 0;
    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

// What a focus move tells the views it leaves and reaches (and, for rows, their index paths).
struct FocusUpdateContext {
    Weak<View> previouslyFocusedView;
    Weak<View> nextFocusedView;
    std::optional<IndexPath> previouslyFocusedIndexPath;
    std::optional<IndexPath> nextFocusedIndexPath;
};

using LayoutPriority = float;
constexpr LayoutPriority layoutPriorityRequired = 1000;
constexpr LayoutPriority layoutPriorityDefaultHigh = 750;
constexpr LayoutPriority layoutPriorityDefaultLow = 250;

enum class LayoutAxis { horizontal = 0, vertical = 1 };
enum class LayoutAttribute { top, bottom, leading, trailing, width, height, centerX, centerY };
enum class LayoutGuideKind { bounds, safeArea, layoutMargins, readableContent };

class LayoutConstraint;

// One attribute of a view or of one of its layout guides.
struct LayoutAnchor {
    Weak<View> view;
    LayoutGuideKind guide = LayoutGuideKind::bounds;
    LayoutAttribute attribute = LayoutAttribute::top;

    std::shared_ptr<LayoutConstraint> constraint(const LayoutAnchor& other, CGFloat constant = 0) const;
    std::shared_ptr<LayoutConstraint> constraint(const LayoutAnchor& other, CGFloat multiplier, CGFloat constant) const;
    std::shared_ptr<LayoutConstraint> constraint(CGFloat constant) const;  // lengths only
};

class LayoutGuide {
public:
    LayoutGuide(View* owner, LayoutGuideKind kind) : owner_(owner), kind_(kind) {}
    LayoutAnchor topAnchor() const { return anchor(LayoutAttribute::top); }
    LayoutAnchor bottomAnchor() const { return anchor(LayoutAttribute::bottom); }
    LayoutAnchor leadingAnchor() const { return anchor(LayoutAttribute::leading); }
    LayoutAnchor trailingAnchor() const { return anchor(LayoutAttribute::trailing); }
    LayoutAnchor widthAnchor() const { return anchor(LayoutAttribute::width); }
    LayoutAnchor heightAnchor() const { return anchor(LayoutAttribute::height); }
    LayoutAnchor centerXAnchor() const { return anchor(LayoutAttribute::centerX); }
    LayoutAnchor centerYAnchor() const { return anchor(LayoutAttribute::centerY); }
    // The guide's rectangle in its owner's coordinates.
    CGRect layoutFrame() const;

private:
    LayoutAnchor anchor(LayoutAttribute attribute) const { return LayoutAnchor{owner_, kind_, attribute}; }
    View* owner_;
    LayoutGuideKind kind_;
};

class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
public:
    LayoutConstraint(LayoutAnchor first, std::optional<LayoutAnchor> second, CGFloat multiplier, CGFloat constant);

    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    const LayoutAnchor& firstAnchor() const { return first_; }
    const std::optional<LayoutAnchor>& secondAnchor() const { return second_; }
    CGFloat multiplier() const { return multiplier_; }
    // A value whose change lays the constraint's view out again on the next frame.
    template <class T>
    class Value {
    public:
        Value(LayoutConstraint* constraint, T value) : value_(value), constraint_(constraint) {}
        Value(const Value&) = delete;
        Value& operator=(const Value&) = delete;
        Value& operator=(T value) {
            if (value != value_) {
                value_ = value;
                constraint_->markView();
            }
            return *this;
        }
        operator T() const { return value_; }

    private:
        T value_;
        LayoutConstraint* constraint_;
    };
    Value<CGFloat> constant{this, 0};
    Value<LayoutPriority> priority{this, layoutPriorityRequired};
    // Marks the view the constraint places (Node::markChanged).
    void markView() const;
    bool isActive() const { return isActive_; }
    void setActive(bool active);

private:
    LayoutAnchor first_;
    std::optional<LayoutAnchor> second_;
    CGFloat multiplier_;
    bool isActive_ = false;
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center, top, bottom, left, right };

// The parts of a view's backing layer that screens set.
struct Layer {
    explicit Layer(const Node* view) : borderWidth(view, 0), borderColor(view), cornerRadius(view, 0) {}
    Tracked<CGFloat> borderWidth;
    Tracked<std::optional<Color>> borderColor;
    Tracked<CGFloat> cornerRadius;
    std::optional<Color> shadowColor;
    float shadowOpacity = 0;
    CGSize shadowOffset{0, -3};
    CGFloat shadowRadius = 3;
    bool masksToBounds = false;
};

class View : public Responder {
public:
    explicit View(CGRect frame = {});
    ~View() override;
    std::string kind() const override { return "View"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::vector<const Node*> childNodes() const override;
    bool tracksChanges() const override { return true; }

    // Hierarchy
    View* superview() const { return superview_.get(); }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    virtual void addSubview(std::shared_ptr<View> view);
    void insertSubview(std::shared_ptr<View> view, std::size_t index);
    void removeFromSuperview();
    bool isDescendant(const View* ancestor) const;
    Window* window() const;
    // The controller whose root view this is; null for other views.
    ViewController* owningController() const { return owningController_.get(); }
    void setOwningController(ViewController* controller);
    Responder* nextResponder() const override;

    // Look
    Tracked<std::optional<Color>> backgroundColor{this};
    Tracked<std::optional<Color>> tintColor{this};
    Tracked<bool> isHidden{this, false};
    Tracked<double> alpha{this, 1};
    int tag = 0;
    bool isUserInteractionEnabled = true;
    ContentMode contentMode = ContentMode::scaleToFill;
    Layer layer{this};
    Tracked<std::optional<std::string>> accessibilityLabel{this};
    // What the view holds, as assistive technology reads it after the label ("On", "3 of 10 shown").
    Tracked<std::optional<std::string>> accessibilityValue{this};
    Tracked<AccessibilityTraits> accessibilityTraits{this, AccessibilityTraits::none};
    // Content hugging and compression resistance along each axis.
    LayoutPriority huggingPriority[2] = {layoutPriorityDefaultLow, layoutPriorityDefaultLow};
    LayoutPriority compressionResistancePriority[2] = {layoutPriorityDefaultHigh, layoutPriorityDefaultHigh};
    void setContentHuggingPriority(LayoutPriority priority, LayoutAxis axis) { huggingPriority[int(axis)] = priority; }
    void setContentCompressionResistancePriority(LayoutPriority priority, LayoutAxis axis) {
        compressionResistancePriority[int(axis)] = priority;
    }
    // The colour a tinted view draws with: its own tint or its nearest ancestor's.
    Color effectiveTintColor() const;
    // Hidden itself or inside a hidden ancestor.
    bool isHiddenInHierarchy() const;

    // Geometry and layout
    Tracked<CGRect> frame{this};
    CGRect bounds() const { return CGRect{{0, 0}, frame.size}; }
    EdgeInsets layoutMargins{8, 8, 8, 8};
    EdgeInsets safeAreaInsets() const;
    void setSafeAreaInsets(EdgeInsets insets) {
        if (ownSafeAreaInsets_ != insets) setNeedsLayout();
        ownSafeAreaInsets_ = insets;
    }
    bool translatesAutoresizingMaskIntoConstraints = true;
    LayoutGuide& safeAreaLayoutGuide() { return safeArea_; }
    LayoutGuide& layoutMarginsGuide() { return margins_; }
    LayoutGuide& readableContentGuide() { return readable_; }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::bottom); }
    LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::leading); }
    LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::trailing); }
    LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::width); }
    LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::height); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::centerX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::centerY); }
    // Active constraints whose first anchor belongs to this view or to one of its guides.
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
    void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& constraint);
    // Lays out this view's subtree from its current frame, when it needs it: a change that marks a view
    // (Node::markChanged: its frame, what it shows, its subviews or constraints) asks for the view and its
    // ancestors to be laid out again, and so does `setNeedsLayout`.
    void layoutIfNeeded();
    void setNeedsLayout() const;
    bool needsLayout() const { return needsLayout_; }
    // Sets the frame for a view that its superview places while laying itself out (a table's sticky header): a
    // move that keeps the size marks the view but asks for no layout of its own, since its subviews are placed
    // from its size alone.
    void moveTo(CGRect next);
    // While one lives, every layoutIfNeeded lays out, needed or not (a whole walk that checks the marks).
    struct LayoutEverything {
        LayoutEverything();
        ~LayoutEverything();
        LayoutEverything(const LayoutEverything&) = delete;
        LayoutEverything& operator=(const LayoutEverything&) = delete;
    };
    void didMark() const override { setNeedsLayout(); }
    // Places the subviews: by default by their constraints, their intrinsic sizes and stack arrangements
    // (Layout.h), together with every view below them down to views that place their own subviews. Overrides
    // that place subviews themselves say so with `laysOutSubviewsItself`.
    virtual void layoutSubviews();
    virtual bool laysOutSubviewsItself() const { return false; }
    // The size the view's content needs on its own (a text's, a control's), `noIntrinsicMetric` along an axis
    // where it has none.
    static constexpr CGFloat noIntrinsicMetric = -1;
    virtual CGSize intrinsicContentSize() const { return {noIntrinsicMetric, noIntrinsicMetric}; }
    // For views whose height follows their width (text that wraps): the height at a width.
    virtual std::optional<CGFloat> heightForWidth(CGFloat) const { return std::nullopt; }
    // The length an active constraint of this view fixes for its width or height (the highest-priority one):
    // a constant, or a multiple of another view's current length.
    std::optional<CGFloat> constrainedLength(LayoutAttribute attribute) const;
    // Set by a layout pass while its views' frames are already placed, so that a view's own layout only adds
    // to what the pass did.
    void setLaidOutByEnclosingPass(bool value) { laidOutByEnclosingPass_ = value; }
    // What the last layout of this view's subviews depended on (Layout.cpp), to skip one that would change nothing.
    std::size_t layoutSignature() const { return layoutSignature_; }
    void setLayoutSignature(std::size_t value) { layoutSignature_ = value; }
    CGRect convertToAncestor(CGRect rect, const View* ancestor) const;
    virtual bool pointInside(CGPoint point) const { return bounds().contains(point); }

    // The tree of texts a user would read, in order (labels, buttons, fields); used by queries.
    virtual void collectTexts(std::vector<std::string>& texts) const;

    // A point in this view's coordinates in another view's (both in one tree; scroll views count their offset).
    CGPoint convert(CGPoint point, const View* to) const;
    // The deepest visible view under a point (this view's coordinates) that takes touches; none outside it.
    View* hitTest(CGPoint point);

    // Gesture recognizers and interactions attached to this view (drags, for one).
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    void addInteraction(std::shared_ptr<Interaction> interaction);
    const std::vector<std::shared_ptr<Interaction>>& interactions() const { return interactions_; }

    // Focus: whether this view (a cell, a control) has the focus; told when it gains or loses it.
    bool isFocused() const { return isFocused_; }
    void updateFocus(bool focused, const FocusUpdateContext& context);
    virtual void didUpdateFocus(const FocusUpdateContext&) {}

    // Appearance: the window's traits, with this view's (or an ancestor's, or its controller's) override of the
    // interface style. Told when they change (size class, light or dark) while the view is in a window.
    Tracked<UserInterfaceStyle> overrideUserInterfaceStyle{this, UserInterfaceStyle::unspecified};
    TraitCollection traitCollection() const;
    virtual void traitCollectionDidChange(const TraitCollection& previous);

    // Ends editing inside this view: the first responder resigns when it is this view or inside it. `force`
    // resigns even when the responder's delegate would keep it. Returns whether editing ended.
    bool endEditing(bool force);

private:
    friend class LayoutConstraint;
    LayoutAnchor anchor(LayoutAttribute attribute) { return LayoutAnchor{this, LayoutGuideKind::bounds, attribute}; }

    Weak<View> superview_;
    Weak<ViewController> owningController_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    std::vector<std::shared_ptr<Interaction>> interactions_;
    bool isFocused_ = false;
    bool laidOutByEnclosingPass_ = false;
    mutable bool needsLayout_ = true;
    std::size_t layoutSignature_ = 0;
    std::optional<EdgeInsets> ownSafeAreaInsets_;
    LayoutGuide safeArea_{this, LayoutGuideKind::safeArea};
    LayoutGuide margins_{this, LayoutGuideKind::layoutMargins};
    LayoutGuide readable_{this, LayoutGuideKind::readableContent};
};

class Label : public View {
public:
    Label() = default;
    std::string kind() const override { return "Label"; }
    void encodeProperties(foundation::Object& properties) const override;
    void collectTexts(std::vector<std::string>& texts) const override;
    CGSize intrinsicContentSize() const override;
    std::optional<CGFloat> heightForWidth(CGFloat width) const override;

    const std::optional<std::string>& text() const { return text_; }
    void setText(std::optional<std::string> text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    void setAttributedText(std::optional<AttributedString> text);

    Tracked<Font> font{this, Font::preferredFont(TextStyle::body)};
    Tracked<Color> textColor{this, Color::label()};
    Tracked<TextAlignment> textAlignment{this, TextAlignment::natural};
    Tracked<int> numberOfLines{this, 1};
    Tracked<LineBreakMode> lineBreakMode{this, LineBreakMode::byTruncatingTail};
    bool adjustsFontForContentSizeCategory = false;

private:
    std::optional<std::string> text_;
    std::optional<AttributedString> attributedText_;
};

class ImageView : public View {
public:
    explicit ImageView(std::optional<Image> image = std::nullopt) : image(this, std::move(image)) {}
    std::string kind() const override { return "ImageView"; }
    void encodeProperties(foundation::Object& properties) const override;
    CGSize intrinsicContentSize() const override;
    Tracked<std::optional<Image>> image;
    std::optional<SymbolConfiguration> preferredSymbolConfiguration;
};

enum class StackDistribution { fill, fillEqually, fillProportionally, equalSpacing, equalCentering };
enum class StackAlignment { fill, leading, firstBaseline, center, trailing, lastBaseline };

class StackView : public View {
public:
    explicit StackView(std::vector<std::shared_ptr<View>> arrangedSubviews = {});
    std::string kind() const override { return "StackView"; }
    void encodeProperties(foundation::Object& properties) const override;

    const std::vector<std::shared_ptr<View>>& arrangedSubviews() const { return arranged_; }
    void addArrangedSubview(std::shared_ptr<View> view);
    void removeArrangedSubview(const std::shared_ptr<View>& view);
    void setCustomSpacing(CGFloat spacing, const View* after);
    std::optional<CGFloat> customSpacing(const View* after) const;

    LayoutAxis axis = LayoutAxis::horizontal;
    StackDistribution distribution = StackDistribution::fill;
    StackAlignment alignment = StackAlignment::fill;
    CGFloat spacing = 0;

private:
    std::vector<std::shared_ptr<View>> arranged_;
    std::vector<std::pair<Weak<View>, CGFloat>> customSpacings_;
};

enum class ActivityIndicatorStyle { medium, large };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::medium) : style(this, style) {}
    std::string kind() const override { return "ActivityIndicatorView"; }
    void encodeProperties(foundation::Object& properties) const override;
    CGSize intrinsicContentSize() const override;
    void startAnimating() { isAnimating_ = true; }
    void stopAnimating() { isAnimating_ = false; }
    bool isAnimating() const { return isAnimating_; }
    Tracked<ActivityIndicatorStyle> style;
    std::optional<Color> color;
    bool hidesWhenStopped = true;

private:
    Tracked<bool> isAnimating_{this, false};
};

// A view with a visual effect behind its content (blur); the effect is kept by name.
class VisualEffectView : public View {
public:
    explicit VisualEffectView(std::string effect) : effect(std::move(effect)) {}
    std::string kind() const override { return "VisualEffectView"; }
    void encodeProperties(foundation::Object& properties) const override;
    std::string effect;
};

}  // namespace ui
