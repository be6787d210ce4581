// Table cells and section header and footer views: their layout, measure and encoding.
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Platform/UI/Layout.h"
#include "Platform/UI/TextLayout.h"

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
    contentView_->layoutMargins = {11, 16, 11, 16};
    addSubview(contentView_);
    contentView_->addSubview(imageView_);
    contentView_->addSubview(textLabel_);
    if (style != TableViewCellStyle::standard) {
        detailTextLabel_ = std::make_shared<Label>();
        if (style == TableViewCellStyle::value1) {
            detailTextLabel_->textColor = Color::secondaryLabel();
            detailTextLabel_->textAlignment = TextAlignment::right;
        }
        if (style == TableViewCellStyle::subtitle) detailTextLabel_->font = Font::preferredFont(TextStyle::subheadline);
        contentView_->addSubview(detailTextLabel_);
    }
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::setSelected(bool selected, bool) { isSelected_ = selected; }

namespace {
constexpr CGFloat editingControlWidth = 38;
constexpr CGFloat reorderControlWidth = 38;
constexpr CGFloat imageToText = 16;
constexpr CGFloat textToDetail = 2;

bool hasText(const Label* label) { return label && label->text() && !label->text()->empty(); }

CGFloat labelHeight(const Label& label, CGFloat width) {
    if (auto height = label.heightForWidth(width)) return *height;
    return label.intrinsicContentSize().height;
}

// The width of the box an accessory type is drawn in.
CGFloat accessoryTypeWidth(TableViewCellAccessoryType type) {
    switch (type) {
        case TableViewCellAccessoryType::none: return 0;
        case TableViewCellAccessoryType::disclosureIndicator:
        case TableViewCellAccessoryType::checkmark: return 28;
        case TableViewCellAccessoryType::detailButton: return 36;
        case TableViewCellAccessoryType::detailDisclosureButton: return 60;
    }
    return 0;
}
}  // namespace

TableViewCell::Geometry TableViewCell::geometry(CGFloat width, CGFloat height) const {
    Geometry g;
    CGFloat left = 0, right = width;
    const bool measuring = height <= 0;
    if (isEditing_ && (editingControl_ || showsSelectionControl_)) {
        g.control = CGRect::make(0, 0, editingControlWidth, height);
        left = editingControlWidth;
    }
    if (isEditing_ && showsReorderControl_) {
        g.reorder = CGRect::make(right - reorderControlWidth, 0, reorderControlWidth, height);
        right -= reorderControlWidth;
    }
    const auto shownAccessory = isEditing_ && editingAccessoryType != TableViewCellAccessoryType::none ? editingAccessoryType : accessoryType;
    if (isEditing_ && deleteConfirmation_) {
        // The delete button takes the trailing end, where the accessory and the reorder control were.
        const CGFloat buttonWidth = std::max<CGFloat>(74, measureText(*deleteConfirmation_, Font::preferredFont(TextStyle::body)).width + 30);
        const CGFloat edge = width;
        g.reorder = {};
        g.confirmation = CGRect::make(std::max(left, edge - buttonWidth), 0, std::min(buttonWidth, edge - left), height);
        right = g.confirmation.minX();
    } else if (accessoryView_) {
        CGSize size = accessoryView_->intrinsicContentSize();
        if (size.width < 0 || size.height < 0) {
            // A view without a size of its own takes what its content needs.
            auto& view = const_cast<View&>(*accessoryView_);
            const CGSize fitted = layout::fitContent(view, layout::compressedSize, layout::fittingSizeLevel, layout::fittingSizeLevel);
            if (size.width < 0) size.width = fitted.width;
            if (size.height < 0) size.height = fitted.height;
        }
        size.width = std::min(size.width, std::max<CGFloat>(0, (right - left) * 0.6));
        const CGFloat trailing = 16;
        g.accessory = CGRect::make(right - trailing - size.width, measuring ? 0 : std::round((height - size.height) / 2), size.width,
                                   size.height);
        right = g.accessory.minX() - 8;
    } else if (const CGFloat box = accessoryTypeWidth(shownAccessory); box > 0) {
        g.accessory = CGRect::make(right - box - 8, 0, box, height);
        right = g.accessory.minX();
    }
    g.content = CGRect::make(left, 0, std::max<CGFloat>(0, right - left), height);

    // The cell's own labels and image, or its configuration's.
    const EdgeInsets margins = contentView_->layoutMargins;
    const CGFloat contentWidth = g.content.size.width;
    CGFloat x = margins.left;
    const CGFloat end = std::max(x, contentWidth - margins.right);
    CGSize imageSize{};
    std::optional<Label> text, detail;
    if (contentConfiguration) {
        const auto& c = *contentConfiguration;
        if (c.image) {
            ImageView sample(c.image);
            imageSize = sample.intrinsicContentSize();
        }
        if (c.text) {
            text.emplace();
            text->setText(c.text);
            text->font = c.textFont.value_or(Font::preferredFont(TextStyle::body));
            text->numberOfLines = 0;
        }
        if (c.secondaryText) {
            detail.emplace();
            detail->setText(c.secondaryText);
            detail->font = Font::preferredFont(TextStyle::subheadline);
            detail->numberOfLines = 0;
        }
    } else {
        if (imageView_->image) imageSize = imageView_->intrinsicContentSize();
        if (hasText(textLabel_.get())) {
            text.emplace();
            text->setText(textLabel_->text());
            text->font = textLabel_->font;
            text->numberOfLines = textLabel_->numberOfLines;
        }
        if (hasText(detailTextLabel_.get())) {
            detail.emplace();
            detail->setText(detailTextLabel_->text());
            detail->font = detailTextLabel_->font;
            detail->numberOfLines = detailTextLabel_->numberOfLines;
        }
    }
    if (imageSize.width > 0) x += imageSize.width + imageToText;
    const CGFloat available = std::max<CGFloat>(0, end - x);
    const bool sideBySide = !contentConfiguration && (style_ == TableViewCellStyle::value1 || style_ == TableViewCellStyle::value2);
    CGSize textSize{}, detailSize{};
    if (sideBySide) {
        if (detail) {
            detailSize = detail->intrinsicContentSize();
            detailSize.width = std::min(detailSize.width, available);
        }
        const CGFloat textWidth = std::max<CGFloat>(0, available - (detail ? detailSize.width + 8 : 0));
        if (text) textSize = {textWidth, labelHeight(*text, textWidth)};
        if (detail) detailSize.height = labelHeight(*detail, detailSize.width);
    } else {
        if (text) textSize = {available, labelHeight(*text, available)};
        if (detail) detailSize = {available, labelHeight(*detail, available)};
    }
    const CGFloat block = sideBySide ? std::max(textSize.height, detailSize.height)
                                     : textSize.height + detailSize.height + (text && detail ? textToDetail : 0);
    const CGFloat tallest = std::max(block, imageSize.height);
    if (text || detail || imageSize.height > 0) g.contentHeight = std::max<CGFloat>(44, std::ceil(margins.top + tallest + margins.bottom));
    const CGFloat h = measuring ? g.contentHeight : height;
    const CGFloat top = std::round((h - block) / 2);
    if (imageSize.width > 0) g.image = CGRect::make(margins.left, std::round((h - imageSize.height) / 2), imageSize.width, imageSize.height);
    if (sideBySide) {
        if (text) g.text = CGRect::make(x, std::round((h - textSize.height) / 2), textSize.width, textSize.height);
        if (detail) g.detail = CGRect::make(end - detailSize.width, std::round((h - detailSize.height) / 2), detailSize.width, detailSize.height);
    } else {
        if (text) g.text = CGRect::make(x, top, textSize.width, textSize.height);
        if (detail) g.detail = CGRect::make(x, top + textSize.height + (text ? textToDetail : 0), detailSize.width, detailSize.height);
    }
    return g;
}

void TableViewCell::layoutSubviews() {
    const Geometry g = geometry(frame.size.width, frame.size.height);
    contentView_->frame = g.content;
    if (!contentConfiguration) {
        imageView_->frame = imageView_->image ? g.image : CGRect{};
        textLabel_->frame = hasText(textLabel_.get()) ? g.text : CGRect{};
        if (detailTextLabel_) detailTextLabel_->frame = hasText(detailTextLabel_.get()) ? g.detail : CGRect{};
    } else {
        imageView_->frame = textLabel_->frame = CGRect{};
        if (detailTextLabel_) detailTextLabel_->frame = CGRect{};
    }
    contentView_->layoutSubviews();
    if (accessoryView_) {
        accessoryView_->frame = g.accessory;
        accessoryView_->layoutSubviews();
    }
    for (const auto& subview : std::vector(subviews())) {
        if (subview != contentView_ && subview != accessoryView_) subview->layoutSubviews();
    }
}

CGFloat TableViewCell::fittingHeight(CGFloat width) {
    const Geometry g = geometry(width, 0);
    CGFloat height = g.contentHeight;
    // What the content view's own subviews need by their constraints.
    bool constrained = false;
    for (const auto& subview : contentView_->subviews()) {
        if (subview != textLabel_ && subview != detailTextLabel_ && subview != imageView_) constrained = true;
    }
    if (constrained) {
        contentView_->frame = CGRect::make(g.content.minX(), 0, g.content.size.width, 0);
        const CGSize fitted = layout::fitContent(*contentView_, {g.content.size.width, 0}, layoutPriorityRequired, layout::fittingSizeLevel);
        height = std::max(height, fitted.height);
    }
    if (accessoryView_) height = std::max(height, g.accessory.size.height);
    // A cell with nothing to show keeps the standard row height.
    return height > 0 ? std::ceil(height) : 44;
}

void TableViewCell::collectTexts(std::vector<std::string>& texts) const {
    if (contentConfiguration) {
        if (contentConfiguration->text) texts.push_back(*contentConfiguration->text);
        if (contentConfiguration->secondaryText) texts.push_back(*contentConfiguration->secondaryText);
    }
    View::collectTexts(texts);
}

void TableViewCell::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (reuseIdentifier_) p.set("reuseIdentifier", *reuseIdentifier_);
    if (accessoryType != TableViewCellAccessoryType::none) p.set("accessoryType", static_cast<int>(accessoryType));
    if (isSelected_) p.set("selected", true);
    if (displayedAt_) p.set("indexPath", foundation::Array{displayedAt_->section, displayedAt_->row});
    if (displayedAt_ && rowKey_) p.set("item", static_cast<std::int64_t>(*rowKey_));
    if (isEditing_) p.set("editing", true);
    if (showsSelectionControl_) p.set("editingControl", "select");
    else if (editingControl_) p.set("editingControl", *editingControl_ == TableViewCellEditingStyle::insert ? "insert" : "delete");
    if (selectionStyle == TableViewCellSelectionStyle::none) p.set("selectionStyle", "none");
    if (selectedBackgroundView && selectedBackgroundView->backgroundColor)
        p.set("selectedBackgroundColor", selectedBackgroundView->backgroundColor->encoded());
    const Geometry g = geometry(frame.size.width, frame.size.height);
    auto rect = [](const CGRect& r) { return foundation::Array{r.origin.x, r.origin.y, r.size.width, r.size.height}; };
    if ((editingControl_ || showsSelectionControl_) && isEditing_) p.set("controlFrame", rect(g.control));
    if (showsReorderControl_ && isEditing_ && !deleteConfirmation_) p.set("reorderFrame", rect(g.reorder));
    if (deleteConfirmation_ && isEditing_) {
        p.set("deleteConfirmation", *deleteConfirmation_);
        p.set("confirmationFrame", rect(g.confirmation));
    }
    if (g.accessory.size.width > 0 && !accessoryView_) p.set("accessoryFrame", rect(g.accessory));
    if (contentConfiguration) {
        const auto& c = *contentConfiguration;
        if (c.text) p.set("text", *c.text);
        if (c.secondaryText) p.set("secondaryText", *c.secondaryText);
        if (c.image) p.set("image", c.image->description());
        p.set("textFont", c.textFont.value_or(Font::preferredFont(TextStyle::body)).description());
        p.set("secondaryTextFont", Font::preferredFont(TextStyle::subheadline).description());
        if (c.textColor) p.set("textColor", c.textColor->encoded());
        if (c.secondaryTextColor) p.set("secondaryTextColor", c.secondaryTextColor->encoded());
        if (c.imageTintColor) p.set("imageTintColor", c.imageTintColor->encoded());
        foundation::Object frames;
        if (c.image) frames.set("image", rect(g.image));
        if (c.text) frames.set("text", rect(g.text));
        if (c.secondaryText) frames.set("secondaryText", rect(g.detail));
        p.set("configurationFrames", std::move(frames));
    }
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::optional<std::string> reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>()),
      textLabel_(std::make_shared<Label>()) {
    addSubview(contentView_);
    contentView_->addSubview(textLabel_);
    textLabel_->font = Font::preferredFont(TextStyle::footnote);
    textLabel_->textColor = Color::secondaryLabel();
    textLabel_->numberOfLines = 0;
}

void TableViewHeaderFooterView::layoutSubviews() {
    contentView_->frame = bounds();
    const CGFloat width = std::max<CGFloat>(0, frame.size.width - titleInsets.left - titleInsets.right);
    if (hasText(textLabel_.get())) {
        const CGFloat height = labelHeight(*textLabel_, width);
        // The title sits at the bottom of its band, above the rows it heads.
        textLabel_->frame = CGRect::make(titleInsets.left, std::max(titleInsets.top, frame.size.height - titleInsets.bottom - height),
                                         width, height);
    } else {
        textLabel_->frame = {};
    }
    contentView_->layoutSubviews();
    for (const auto& subview : std::vector(subviews())) {
        if (subview != contentView_) subview->layoutSubviews();
    }
}

CGFloat TableViewHeaderFooterView::fittingHeight(CGFloat width) {
    CGFloat height = 0;
    if (hasText(textLabel_.get())) {
        height = titleInsets.top + labelHeight(*textLabel_, std::max<CGFloat>(1, width - titleInsets.left - titleInsets.right)) +
                 titleInsets.bottom;
    }
    bool constrained = false;
    for (const auto& subview : contentView_->subviews()) constrained = constrained || subview != textLabel_;
    for (const auto& subview : subviews()) constrained = constrained || subview != contentView_;
    if (constrained) {
        frame.size.width = width;
        contentView_->frame = CGRect::make(0, 0, width, 0);
        height = std::max(height, layout::fitContent(*contentView_, {width, 0}, layoutPriorityRequired, layout::fittingSizeLevel).height);
    }
    return std::ceil(height);
}

void TableViewHeaderFooterView::encodeProperties(foundation::Object& p) const {
    View::encodeProperties(p);
    if (reuseIdentifier_) p.set("reuseIdentifier", *reuseIdentifier_);
    if (contentConfiguration && contentConfiguration->text) p.set("text", *contentConfiguration->text);
}

void TableViewHeaderFooterView::collectTexts(std::vector<std::string>& texts) const {
    if (contentConfiguration && contentConfiguration->text) texts.push_back(*contentConfiguration->text);
    View::collectTexts(texts);
}

}  // namespace ui
