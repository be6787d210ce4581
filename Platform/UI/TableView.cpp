#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>

#include "Platform/UI/Gesture.h"
#include "Platform/UI/Window.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/MainQueue.h"
#include "Platform/UI/TextLayout.h"

namespace ui {

namespace {
std::string describe(const IndexPath& indexPath) {
    return "{" + std::to_string(indexPath.section) + ", " + std::to_string(indexPath.row) + "}";
}

constexpr CGFloat untitledGroupGap = 20;

// The height of a section's title band: its text in the title font, wrapped at the width.
CGFloat titleHeight(const std::string& title, CGFloat width) {
    const EdgeInsets insets = TableViewHeaderFooterView::titleInsets;
    const CGFloat inner = std::max<CGFloat>(1, width - insets.left - insets.right);
    const CGFloat text = measureText(title, Font::preferredFont(TextStyle::footnote), inner).height;
    return std::max<CGFloat>(28, std::ceil(insets.top + text + insets.bottom));
}

// The changes of one section in a batch: rows deleted (old positions) and inserted (new positions), sorted.
// The rows that survive keep their order and fill the new positions that were not inserted.
struct SectionChanges {
    std::vector<int> deleted, inserted;

    static bool has(const std::vector<int>& rows, int row) { return std::binary_search(rows.begin(), rows.end(), row); }
    static int below(const std::vector<int>& rows, int row) {
        return static_cast<int>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    }
    std::optional<int> newRowOf(int oldRow) const {
        if (has(deleted, oldRow)) return std::nullopt;
        int row = oldRow - below(deleted, oldRow);
        for (int i : inserted) {
            if (i > row) break;
            ++row;
        }
        return row;
    }
};

// Where the old sections went: none for deleted ones.
std::vector<std::optional<int>> newSectionsOf(int oldSections, int newSections, const std::set<int>& inserted,
                                              const std::set<int>& deleted) {
    std::vector<std::optional<int>> result(static_cast<std::size_t>(oldSections));
    for (int s = 0, old = 0; s < newSections; ++s) {
        if (inserted.contains(s)) continue;
        while (deleted.contains(old)) ++old;
        if (old < oldSections) result[static_cast<std::size_t>(old)] = s;
        ++old;
    }
    return result;
}
}  // namespace

std::string joinTexts(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? separator : "") + texts[i];
    return joined;
}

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
    contentView_->layoutIfNeeded();
    if (accessoryView_) {
        accessoryView_->frame = g.accessory;
        accessoryView_->layoutIfNeeded();
    }
    for (const auto& subview : std::vector(subviews())) {
        if (subview != contentView_ && subview != accessoryView_) subview->layoutIfNeeded();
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
    if (accessoryType != TableViewCellAccessoryType::none) p.set("accessoryType", static_cast<int>(accessoryType.get()));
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
        frame = CGRect{frame.origin, {width, frame.size.height}};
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

TableView::TableView(TableViewStyle styleValue) : style(styleValue) { dragInteractionEnabled = true; }

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) insertSubview(backgroundView_, 0);
}

void TableView::encodeProperties(foundation::Object& p) const {
    ScrollView::encodeProperties(p);
    p.set("style", static_cast<int>(style));
    if (isEditing_) p.set("editing", true);
    p.set("rowHeight", rowHeight);
    foundation::Array counts, headers, footers;
    for (const SectionState& section : sections_) {
        counts.emplace_back(section.rows);
        headers.emplace_back(section.headerTitle.value_or(""));
        footers.emplace_back(section.footerTitle.value_or(""));
    }
    p.set("rowCounts", counts);
    p.set("headerTitles", headers);
    p.set("footerTitles", footers);
    // Which shown view heads or ends which section (by identity), so a renderer can name a section's rows by
    // its header and describe them by its footer.
    foundation::Array supplementary;
    for (const auto& [views, kind] : {std::pair{&headers_, "header"}, std::pair{&footers_, "footer"}}) {
        for (const auto& [section, view] : *views)
            supplementary.push_back(foundation::Array{static_cast<std::int64_t>(view->identity()), section, kind});
    }
    if (!supplementary.empty()) p.set("sectionViews", std::move(supplementary));
    if (focused_) p.set("focusedIndexPath", foundation::Array{focused_->section, focused_->row});
    if (allowsFocus) {
        if (const auto entry = focusEntry()) p.set("focusEntry", foundation::Array{entry->section, entry->row});
    }
}

CGSize TableView::contentSize() const { return {rowWidth(), contentHeight_}; }

bool TableView::isValid(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[static_cast<std::size_t>(ip.section)].rows;
}

// Geometry

CGFloat TableView::headerHeightFor(int section, const std::optional<std::string>& title) {
    if (TableViewDelegate* d = delegate.get()) {
        if (auto height = d->heightForHeaderInSection(*this, section)) return std::max(0.0, *height);
    }
    if (sectionHeaderHeight >= 0) return sectionHeaderHeight;
    if (title && !title->empty()) return titleHeight(*title, cellWidth());
    // Grouped tables keep their sections apart even without a title.
    return style == TableViewStyle::plain ? 0 : untitledGroupGap;
}

CGFloat TableView::footerHeightFor(int section, const std::optional<std::string>& title) {
    if (TableViewDelegate* d = delegate.get()) {
        if (auto height = d->heightForFooterInSection(*this, section)) return std::max(0.0, *height);
    }
    if (sectionFooterHeight >= 0) return sectionFooterHeight;
    return title && !title->empty() ? titleHeight(*title, cellWidth()) : 0;
}

void TableView::readSections() {
    TableViewDataSource* source = dataSource.get();
    const int count = source ? source->numberOfSectionsIn(*this) : 0;
    std::vector<SectionState> sections(static_cast<std::size_t>(std::max(0, count)));
    for (int s = 0; s < count; ++s) {
        SectionState& section = sections[static_cast<std::size_t>(s)];
        section.rows = std::max(0, source->numberOfRowsInSection(*this, s));
        section.headerTitle = source->titleForHeaderInSection(*this, s);
        section.footerTitle = source->titleForFooterInSection(*this, s);
        section.headerHeight = headerHeightFor(s, section.headerTitle);
        section.footerHeight = footerHeightFor(s, section.footerTitle);
        TableViewDelegate* d = delegate.get();
        section.headerFromTitle = section.headerTitle && !section.headerTitle->empty() && sectionHeaderHeight < 0 &&
                                  !(d && d->heightForHeaderInSection(*this, s));
        section.footerFromTitle = section.footerTitle && !section.footerTitle->empty() && sectionFooterHeight < 0 &&
                                  !(d && d->heightForFooterInSection(*this, s));
        section.measuredAt = cellWidth();
    }
    sections_ = std::move(sections);
}

CGFloat TableView::baseRowHeight() const {
    if (rowHeight >= 0) return rowHeight;
    return estimatedRowHeight > 0 ? estimatedRowHeight : 44;
}

CGFloat TableView::rowOffset(const SectionState& section, int row) const {
    const CGFloat base = baseRowHeight();
    CGFloat offset = row * base;
    for (auto it = section.heightDeltas.begin(); it != section.heightDeltas.end() && it->first < row; ++it) offset += it->second;
    return offset;
}

CGFloat TableView::rowHeightOf(const SectionState& section, int row) const {
    const CGFloat base = baseRowHeight();
    auto found = section.heightDeltas.find(row);
    return base + (found == section.heightDeltas.end() ? 0 : found->second);
}

int TableView::rowAtOffset(const SectionState& section, CGFloat offset) const {
    if (section.rows == 0) return 0;
    const CGFloat base = baseRowHeight();
    CGFloat shift = 0;
    auto rowFor = [&](CGFloat y) { return base > 0 ? static_cast<int>(std::floor((y - shift) / base)) : 0; };
    for (const auto& [row, delta] : section.heightDeltas) {
        const CGFloat start = row * base + shift;
        if (offset < start) return std::clamp(rowFor(offset), 0, std::max(0, row - 1));
        if (offset < start + base + delta) return row;
        shift += delta;
    }
    return std::clamp(rowFor(offset), 0, section.rows - 1);
}

void TableView::computeGeometry() {
    CGFloat y = tableHeaderView ? tableHeaderView->frame.size.height : 0;
    const CGFloat width = cellWidth();
    for (SectionState& section : sections_) {
        // Titles wrap at the table's width: measured again when it changed.
        if (section.measuredAt != width) {
            if (section.headerFromTitle) section.headerHeight = titleHeight(*section.headerTitle, width);
            if (section.footerFromTitle) section.footerHeight = titleHeight(*section.footerTitle, width);
            section.measuredAt = width;
        }
        section.top = y;
        if (section.headerHeight > 0) y += sectionHeaderTopPadding + section.headerHeight;
        section.rowsTop = y;
        y += rowOffset(section, section.rows);
        y += section.footerHeight;
        section.bottom = y;
    }
    contentHeight_ = y + (tableFooterView ? tableFooterView->frame.size.height : 0);
}

CGRect TableView::rectForRow(const IndexPath& ip) {
    reloadDataIfNeeded();
    if (!isValid(ip)) return {};
    const SectionState& section = sections_[static_cast<std::size_t>(ip.section)];
    return CGRect::make(rowInset(), section.rowsTop + rowOffset(section, ip.row), cellWidth(), rowHeightOf(section, ip.row));
}

CGRect TableView::rectForSection(int s) {
    reloadDataIfNeeded();
    if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
    const SectionState& section = sections_[static_cast<std::size_t>(s)];
    return CGRect::make(0, section.top, rowWidth(), section.bottom - section.top);
}

CGRect TableView::rectForHeaderInSection(int s) {
    reloadDataIfNeeded();
    if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
    const SectionState& section = sections_[static_cast<std::size_t>(s)];
    return CGRect::make(0, section.rowsTop - section.headerHeight, rowWidth(), section.headerHeight);
}

CGRect TableView::rectForFooterInSection(int s) {
    reloadDataIfNeeded();
    if (s < 0 || s >= static_cast<int>(sections_.size())) return {};
    const SectionState& section = sections_[static_cast<std::size_t>(s)];
    return CGRect::make(0, section.bottom - section.footerHeight, rowWidth(), section.footerHeight);
}

// Display

// Rows that size themselves wrap their texts at the table's width: at another width they are measured again,
// the displayed ones with their own cells, the others when they are next displayed.
void TableView::remeasureIfWidthChanged() {
    const CGFloat width = cellWidth();
    if (width <= 0 || width == measuredWidth_) return;
    measuredWidth_ = width;
    for (SectionState& section : sections_) section.heightDeltas.clear();
    for (auto& [ip, cell] : cells_) {
        if (!isValid(ip)) continue;
        measured_[ip] = cell;
        measureRow(ip);
        measured_.erase(ip);
    }
    computeGeometry();
}

bool TableView::measureRow(const IndexPath& ip) {
    TableViewDelegate* d = delegate.get();
    std::optional<CGFloat> height = d ? d->heightForRowAt(*this, ip) : std::nullopt;
    if (!height && rowHeight < 0) height = automaticDimension;
    if (height && *height == automaticDimension) {
        // The row's cell, made now and kept for its display, says how tall the row is.
        if (rowWidth() <= 0) {
            // Nothing to wrap at yet: the estimate stands until the table has a width.
            height = std::nullopt;
        } else {
            auto& cell = measured_[ip];
            if (!cell) cell = requestCell(ip);
            height = cell->fittingHeight(cellWidth());
        }
    }
    auto& deltas = sections_[static_cast<std::size_t>(ip.section)].heightDeltas;
    const CGFloat delta = height ? std::max(0.0, *height) - baseRowHeight() : 0;
    auto found = deltas.find(ip.row);
    const CGFloat before = found == deltas.end() ? 0 : found->second;
    if (delta == before) return false;
    if (delta == 0) deltas.erase(found);
    else deltas[ip.row] = delta;
    return true;
}

void TableView::updateDisplay() {
    if (!hasLoaded_ || isUpdatingDisplay_) return;
    isUpdatingDisplay_ = true;
    auto keepAlive = weak_from_this().lock();
    const CGSize viewport = viewportSize();
    const CGFloat margin = viewport.height / 2;
    const CGFloat top = contentOffset().y - margin, bottom = contentOffset().y + viewport.height + margin;

    std::vector<IndexPath> needed;
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        if (sections_[static_cast<std::size_t>(s)].bottom <= top) continue;
        if (sections_[static_cast<std::size_t>(s)].top >= bottom) break;
        const int rows = sections_[static_cast<std::size_t>(s)].rows;
        for (int r = rowAtOffset(sections_[static_cast<std::size_t>(s)], std::max(0.0, top - sections_[static_cast<std::size_t>(s)].rowsTop));
             r < rows; ++r) {
            if (!cells_.contains({s, r}) && measureRow({s, r})) computeGeometry();
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            const CGFloat y = section.rowsTop + rowOffset(section, r);
            if (y >= bottom) break;
            if (y + rowHeightOf(section, r) > top) needed.push_back({s, r});
        }
    }
    // The row that has the keyboard's focus (or, while the focus is elsewhere, the row it comes back to) keeps
    // its cell wherever rows arriving or leaving took it: the focus stays on that row's item, and its cell is not
    // handed to another row meanwhile.
    if (const auto kept = focusKeptRow(); kept && !std::binary_search(needed.begin(), needed.end(), *kept)) {
        needed.insert(std::lower_bound(needed.begin(), needed.end(), *kept), *kept);
    }
    // Cells that left go back to the pool first, in row order, so that the rows arriving reuse them.
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (std::binary_search(needed.begin(), needed.end(), it->first)) {
            ++it;
            continue;
        }
        leaving.push_back(it->second);
        it = cells_.erase(it);
    }
    for (const auto& cell : leaving) {
        if (TableViewDelegate* d = delegate.get(); d && cell->displayedAt_) d->didEndDisplayingCell(*this, *cell, *cell->displayedAt_);
        keepRowKey(*cell);
        enqueueForReuse(cell);
    }
    std::vector<TableViewCell*> arrived;
    for (const IndexPath& ip : needed) {
        if (cells_.contains(ip)) continue;
        auto kept = measured_.extract(ip);
        auto cell = kept ? std::move(kept.mapped()) : requestCell(ip);
        cells_[ip] = cell;
        arrived.push_back(cell.get());
    }
    // Measured rows that ended up outside the display give their cells back.
    for (auto& [ip, cell] : std::exchange(measured_, {})) enqueueForReuse(cell);
    for (auto& [ip, cell] : cells_) {
        const CGRect rect = rectForRow(ip);
        cell->frame = CGRect::make(rect.minX(), rect.minY(), rect.size.width, rect.size.height);
    }
    for (TableViewCell* cell : arrived) cell->layoutSubviews();
    // Keys of rows far from the display are forgotten: actions on them come from frames long gone.
    if (rowKeys_.size() > 1024 && !needed.empty()) {
        const IndexPath middle = needed[needed.size() / 2];
        auto distance = [&](const IndexPath& ip) {
            return ip.section == middle.section ? std::abs(ip.row - middle.row) : std::numeric_limits<int>::max();
        };
        std::vector<std::pair<int, IndexPath>> far;
        for (const auto& [ip, key] : rowKeys_) far.push_back({distance(ip), ip});
        std::nth_element(far.begin(), far.begin() + 512, far.end(), std::greater<>());
        for (auto it = far.begin(); it != far.begin() + 512; ++it) rowKeys_.erase(it->second);
    }
    displaySupplementaryViews(top, bottom);
    arrangeSubviews();
    isUpdatingDisplay_ = false;
}

void TableView::displaySupplementaryViews(CGFloat top, CGFloat bottom) {
    TableViewDelegate* d = delegate.get();
    const CGFloat visibleTop = contentOffset().y + adjustedContentInset().top;
    auto update = [&](std::map<int, std::shared_ptr<View>>& shown, bool header) {
        std::set<int> needed;
        for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            const CGFloat height = header ? section.headerHeight : section.footerHeight;
            if (height <= 0) continue;
            if (section.bottom > top && section.top < bottom) needed.insert(s);
        }
        for (auto it = shown.begin(); it != shown.end();) {
            if (needed.contains(it->first)) {
                ++it;
                continue;
            }
            enqueueSupplementary(it->second);
            it = shown.erase(it);
        }
        for (int s : needed) {
            if (shown.contains(s)) continue;
            std::shared_ptr<View> view;
            if (d) view = header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
            const auto& title = header ? sections_[static_cast<std::size_t>(s)].headerTitle
                                       : sections_[static_cast<std::size_t>(s)].footerTitle;
            if (!view && title) {
                auto titled = std::make_shared<TableViewHeaderFooterView>(std::nullopt);
                titled->textLabel()->setText(title);
                view = titled;
            }
            if (view) shown[s] = view;
        }
        for (auto& [s, view] : shown) {
            const SectionState& section = sections_[static_cast<std::size_t>(s)];
            CGFloat y = header ? section.rowsTop - section.headerHeight : section.bottom - section.footerHeight;
            // Headers of plain tables stay at the top while their section scrolls under them.
            if (header && style == TableViewStyle::plain) {
                y = std::max(y, std::min(visibleTop, section.bottom - section.footerHeight - section.headerHeight));
            }
            view->frame = CGRect::make(rowInset(), y, cellWidth(), header ? section.headerHeight : section.footerHeight);
            view->layoutSubviews();
        }
    };
    update(headers_, true);
    update(footers_, false);
}

void TableView::arrangeSubviews() {
    std::vector<View*> order;
    if (backgroundView_) order.push_back(backgroundView_.get());
    if (tableHeaderView) order.push_back(tableHeaderView.get());
    for (auto& [ip, cell] : cells_) order.push_back(cell.get());
    for (auto& [s, view] : footers_) order.push_back(view.get());
    for (auto& [s, view] : headers_) order.push_back(view.get());
    if (tableFooterView) order.push_back(tableFooterView.get());
    std::size_t position = 0;
    for (View* view : order) {
        if (position >= subviews().size() || subviews()[position].get() != view) {
            insertSubview(view->sharedSelf<View>(), position);
        }
        ++position;
    }
    if (tableHeaderView) tableHeaderView->frame = CGRect::make(0, 0, rowWidth(), tableHeaderView->frame.size.height);
    if (tableFooterView) {
        tableFooterView->frame = CGRect::make(0, contentHeight_ - tableFooterView->frame.size.height, rowWidth(),
                                              tableFooterView->frame.size.height);
    }
}

void TableView::contentOffsetDidChange() {
    updateDisplay();
    // A renderer's new size reaches the background at once.
    if (backgroundView_ && backgroundView_->frame.size != backgroundFrame().size) {
        backgroundView_->frame = backgroundFrame();
        backgroundView_->layoutSubviews();
    }
}

// The background fills the table as it is drawn.
CGRect TableView::backgroundFrame() const {
    auto rendered = renderedSize();
    return rendered && rendered->width > 0 && rendered->height > 0 ? CGRect{{0, 0}, *rendered} : bounds();
}

void TableView::layoutSubviews() {
    reloadDataIfNeeded();
    if (backgroundView_) backgroundView_->frame = backgroundFrame();
    remeasureIfWidthChanged();
    computeGeometry();
    updateDisplay();
    for (const auto& subview : std::vector(subviews())) subview->layoutIfNeeded();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath& indexPath) {
    if (reconfiguring_ && reconfiguring_->first == indexPath) return reconfiguring_->second;
    auto& pool = reusePool_[identifier];
    if (!pool.empty()) {
        auto cell = pool.front();
        pool.erase(pool.begin());
        return cell;
    }
    auto factory = factories_.find(identifier);
    if (factory == factories_.end()) {
        throw InternalInconsistency("unable to dequeue a cell with identifier " + identifier +
                                    " - must register a nib or a class for the identifier");
    }
    return factory->second(identifier);
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterView(const std::string& identifier) {
    auto& pool = headerPool_[identifier];
    if (!pool.empty()) {
        auto view = pool.front();
        pool.erase(pool.begin());
        return view;
    }
    auto factory = headerFactories_.find(identifier);
    return factory == headerFactories_.end() ? nullptr : factory->second(identifier);
}

void TableView::enqueueForReuse(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->displayedAt_.reset();
    cell->deleteConfirmation_.reset();
    cell->setSelected(false, false);
    if (cell->isFocused()) cell->updateFocus(false, {});
    cell->prepareForReuse();
    if (cell->reuseIdentifier()) reusePool_[*cell->reuseIdentifier()].push_back(cell);
}

void TableView::enqueueSupplementary(const std::shared_ptr<View>& view) {
    view->removeFromSuperview();
    auto reusable = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    if (!reusable || !reusable->reuseIdentifier()) return;
    reusable->prepareForReuse();
    headerPool_[*reusable->reuseIdentifier()].push_back(reusable);
}

std::shared_ptr<TableViewCell> TableView::requestCell(const IndexPath& indexPath) {
    TableViewDataSource* source = dataSource.get();
    auto cell = source ? source->cellForRowAt(*this, indexPath) : nullptr;
    if (!cell) {
        throw InternalInconsistency("UITableView dataSource returned a nil cell for row at index path " +
                                    describe(indexPath));
    }
    cell->frame = CGRect{cell->frame.origin, CGSize{cellWidth(), rowHeightOf(sections_[static_cast<std::size_t>(indexPath.section)], indexPath.row)}};
    cell->displayedAt_ = indexPath;
    const auto named = source->itemKeyForRowAt(*this, indexPath);
    cell->rowKeyNamed_ = named.has_value();
    if (named) cell->rowKey_ = *named;
    else if (auto kept = rowKeys_.extract(indexPath)) cell->rowKey_ = kept.mapped();
    else cell->rowKey_ = ++nextRowKey_;
    cell->setEditing(isEditing_, false);
    cell->editingControl_.reset();
    cell->showsSelectionControl_ = false;
    if (isEditing_ && source->canEditRowAt(*this, indexPath)) {
        TableViewDelegate* d = delegate.get();
        const auto control = d ? d->editingStyleForRowAt(*this, indexPath) : TableViewCellEditingStyle::remove;
        // Selecting several rows takes the place of the row's own editing control.
        if (allowsMultipleSelectionDuringEditing) cell->showsSelectionControl_ = true;
        else if (control != TableViewCellEditingStyle::none) cell->editingControl_ = control;
    }
    cell->showsReorderControl_ = isEditing_ && source->canMoveRowAt(*this, indexPath);
    cell->setSelected(selected_.contains(indexPath), false);
    if (focused_ == indexPath) cell->updateFocus(true, {});
    if (TableViewDelegate* d = delegate.get()) d->willDisplayCell(*this, *cell, indexPath);
    return cell;
}

void TableView::reloadDataIfNeeded() {
    if (!hasLoaded_) reloadData();
}

void TableView::reloadData() {
    hasLoaded_ = true;
    auto keepAlive = weak_from_this().lock();
    // Displayed cells go back to the pool in row order and come out in the same order, so a row that is asked
    // for again gets the cell it had, with its old contents.
    auto displayed = std::exchange(cells_, {});
    // Without items named by the data source, a reload keeps each row what it was (its key, by position).
    for (auto& [indexPath, cell] : displayed) {
        keepRowKey(*cell);
        enqueueForReuse(cell);
    }
    for (auto& [s, view] : std::exchange(headers_, {})) enqueueSupplementary(view);
    for (auto& [s, view] : std::exchange(footers_, {})) enqueueSupplementary(view);
    readSections();
    // The anchor of a Shift-click and the focus on an item the data source names follow that item (the anchor
    // goes with it; the focus stays in the place of an item that went).
    if (TableViewDataSource* source = dataSource.get()) {
        if (clickAnchor_ && clickAnchorItem_) clickAnchor_ = source->indexPathForItemKey(*this, *clickAnchorItem_);
        if (focused_ && focusedItem_) focused_ = source->indexPathForItemKey(*this, *focusedItem_).value_or(*focused_);
    }
    if (clickAnchor_ && !isValid(*clickAnchor_)) clickAnchor_.reset();
    std::erase_if(selected_, [&](const IndexPath& ip) { return !isValid(ip); });
    if (focused_ && !isValid(*focused_)) focused_.reset();
    computeGeometry();
    const CGPoint offset = contentOffset(), limit = maximumContentOffset();
    if (offset.y > limit.y) setContentOffset({offset.x, limit.y});
    updateDisplay();
}

int TableView::numberOfSections() {
    reloadDataIfNeeded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    reloadDataIfNeeded();
    return section >= 0 && section < static_cast<int>(sections_.size()) ? sections_[static_cast<std::size_t>(section)].rows : 0;
}

TableViewCell* TableView::cellForRowAt(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    return found == cells_.end() ? nullptr : found->second.get();
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    if (cell.displayedAt_ && cells_.contains(*cell.displayedAt_) && cells_.at(*cell.displayedAt_).get() == &cell) {
        return cell.displayedAt_;
    }
    return std::nullopt;
}

void TableView::keepRowKey(const TableViewCell& cell) {
    if (cell.rowKey_ && !cell.rowKeyNamed_ && cell.displayedAt_) rowKeys_[*cell.displayedAt_] = *cell.rowKey_;
}

std::optional<std::uint64_t> TableView::namedItemAt(const IndexPath& indexPath) const {
    auto found = cells_.find(indexPath);
    if (found == cells_.end() || !found->second->rowKeyNamed_) return std::nullopt;
    return found->second->rowKey_;
}

void TableView::setClickAnchor(const IndexPath& indexPath) {
    clickAnchor_ = indexPath;
    clickAnchorItem_ = namedItemAt(indexPath);
}

std::optional<IndexPath> TableView::indexPathForRowKey(std::uint64_t key) {
    reloadDataIfNeeded();
    for (const auto& [ip, cell] : cells_) {
        if (cell->rowKey_ == key) return ip;
    }
    for (const auto& [ip, kept] : rowKeys_) {
        if (kept == key) return ip;
    }
    TableViewDataSource* source = dataSource.get();
    auto found = source ? source->indexPathForItemKey(*this, key) : std::nullopt;
    if (found && isValid(*found)) return found;
    return std::nullopt;
}

bool TableView::displayRowForUserAction(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (cells_.contains(indexPath)) return true;
    if (!isValid(indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    auto cell = requestCell(indexPath);
    cells_[indexPath] = cell;
    cell->frame = rectForRow(indexPath);
    cell->layoutSubviews();
    arrangeSubviews();
    return true;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    reloadDataIfNeeded();
    const CGRect visible = visibleRect();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : cells_) {
        if (cell->frame.maxY() > visible.minY() && cell->frame.minY() < visible.maxY()) paths.push_back(indexPath);
    }
    return paths;
}

std::vector<TableViewCell*> TableView::visibleCells() {
    std::vector<TableViewCell*> result;
    for (const IndexPath& ip : indexPathsForVisibleRows()) result.push_back(cells_.at(ip).get());
    return result;
}

std::vector<IndexPath> TableView::indexPathsForDisplayedRows() {
    reloadDataIfNeeded();
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : cells_) paths.push_back(indexPath);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAt(CGPoint point) {
    reloadDataIfNeeded();
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
        const SectionState& section = sections_[static_cast<std::size_t>(s)];
        if (point.y < section.rowsTop || point.y >= section.bottom - section.footerHeight || section.rows == 0) continue;
        const int row = rowAtOffset(section, point.y - section.rowsTop);
        if (rectForRow({s, row}).contains({0, point.y})) return IndexPath{s, row};
    }
    return std::nullopt;
}

std::optional<std::string> TableView::headerTitle(int section) {
    TableViewDataSource* source = dataSource.get();
    return source ? source->titleForHeaderInSection(*this, section) : std::nullopt;
}

std::optional<std::string> TableView::footerTitle(int section) {
    TableViewDataSource* source = dataSource.get();
    return source ? source->titleForFooterInSection(*this, section) : std::nullopt;
}

View* TableView::headerView(int section) {
    reloadDataIfNeeded();
    auto found = headers_.find(section);
    return found == headers_.end() ? nullptr : found->second.get();
}

View* TableView::footerView(int section) {
    reloadDataIfNeeded();
    auto found = footers_.find(section);
    return found == footers_.end() ? nullptr : found->second.get();
}

// Updates

void TableView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    reloadDataIfNeeded();
    const bool outermost = !batch_;
    if (outermost) batch_.emplace();
    if (updates) updates();
    if (outermost) {
        PendingUpdate update = std::move(*batch_);
        batch_.reset();
        applyUpdate(update);
    }
    if (completion) completion(true);
}

void TableView::insertRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->inserted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deleted.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->reloaded.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::reconfigureRows(const std::vector<IndexPath>& indexPaths) {
    performBatchUpdates([&] { batch_->reconfigured.insert(indexPaths.begin(), indexPaths.end()); });
}

void TableView::moveRow(const IndexPath& from, const IndexPath& to) {
    performBatchUpdates([&] { batch_->moved.push_back({from, to}); });
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->insertedSections.insert(sections.begin(), sections.end()); });
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->deletedSections.insert(sections.begin(), sections.end()); });
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    performBatchUpdates([&] { batch_->reloadedSections.insert(sections.begin(), sections.end()); });
}

void TableView::applyUpdate(const PendingUpdate& update, bool countsFromMoves) {
    auto keepAlive = weak_from_this().lock();
    TableViewDataSource* source = dataSource.get();
    const int oldSections = static_cast<int>(sections_.size());
    const int newSections = countsFromMoves ? oldSections : (source ? source->numberOfSectionsIn(*this) : 0);
    const int expectedSections = oldSections + static_cast<int>(update.insertedSections.size()) -
                                 static_cast<int>(update.deletedSections.size());
    if (newSections != expectedSections) {
        throw InternalInconsistency("Invalid update: invalid number of sections. The number of sections contained in "
                                    "the table view after the update (" + std::to_string(newSections) +
                                    ") must be equal to the number of sections contained in the table view before "
                                    "the update (" + std::to_string(oldSections) + "), plus or minus the number of "
                                    "sections inserted or deleted.");
    }
    for (int s : update.reloadedSections) {
        if (s < 0 || s >= oldSections) {
            throw InternalInconsistency("Invalid update: attempt to reload section " + std::to_string(s) +
                                        " which does not exist");
        }
    }
    auto requireOld = [&](const IndexPath& ip, const char* what) {
        if (!isValid(ip)) {
            throw InternalInconsistency(std::string("Invalid update: attempt to ") + what + " row " + describe(ip) +
                                        " which does not exist");
        }
    };
    for (const IndexPath& ip : update.deleted) requireOld(ip, "delete");
    for (const IndexPath& ip : update.reloaded) requireOld(ip, "reload");
    for (const auto& [from, to] : update.moved) requireOld(from, "move");

    const auto newSectionOf = newSectionsOf(oldSections, newSections, update.insertedSections, update.deletedSections);
    std::vector<std::optional<int>> oldSectionOf(static_cast<std::size_t>(newSections));
    for (int old = 0; old < oldSections; ++old) {
        if (auto s = newSectionOf[static_cast<std::size_t>(old)]) oldSectionOf[static_cast<std::size_t>(*s)] = old;
    }
    // Changes by new section; moves leave their old place and arrive at their new one.
    std::vector<SectionChanges> changes(static_cast<std::size_t>(newSections));
    for (const IndexPath& ip : update.deleted) {
        if (auto s = newSectionOf[static_cast<std::size_t>(ip.section)]) changes[static_cast<std::size_t>(*s)].deleted.push_back(ip.row);
    }
    for (const auto& [from, to] : update.moved) {
        if (auto s = newSectionOf[static_cast<std::size_t>(from.section)]) changes[static_cast<std::size_t>(*s)].deleted.push_back(from.row);
        if (to.section >= 0 && to.section < newSections) changes[static_cast<std::size_t>(to.section)].inserted.push_back(to.row);
    }
    for (const IndexPath& ip : update.inserted) {
        if (ip.section >= 0 && ip.section < newSections) changes[static_cast<std::size_t>(ip.section)].inserted.push_back(ip.row);
    }
    for (SectionChanges& c : changes) {
        std::sort(c.deleted.begin(), c.deleted.end());
        std::sort(c.inserted.begin(), c.inserted.end());
    }

    std::vector<int> newCounts(static_cast<std::size_t>(newSections));
    for (int s = 0; s < newSections; ++s) {
        const auto old = oldSectionOf[static_cast<std::size_t>(s)];
        const SectionChanges& c = changes[static_cast<std::size_t>(s)];
        if (countsFromMoves) {
            newCounts[static_cast<std::size_t>(s)] = sections_[static_cast<std::size_t>(*old)].rows -
                                                     static_cast<int>(c.deleted.size()) + static_cast<int>(c.inserted.size());
        } else {
            newCounts[static_cast<std::size_t>(s)] = std::max(0, source->numberOfRowsInSection(*this, s));
        }
    }
    for (const IndexPath& ip : update.inserted) {
        if (ip.section < 0 || ip.section >= newSections || ip.row < 0 || ip.row >= newCounts[static_cast<std::size_t>(ip.section)]) {
            throw InternalInconsistency("Invalid update: attempt to insert row " + describe(ip) + " beyond the end");
        }
    }
    for (const auto& [from, to] : update.moved) {
        if (to.section < 0 || to.section >= newSections || to.row < 0 || to.row >= newCounts[static_cast<std::size_t>(to.section)]) {
            throw InternalInconsistency("Invalid update: attempt to move row " + describe(from) + " to " + describe(to) +
                                        " beyond the end");
        }
    }
    for (int s = 0; s < newSections; ++s) {
        const auto old = oldSectionOf[static_cast<std::size_t>(s)];
        if (!old || update.reloadedSections.contains(*old)) continue;
        const SectionChanges& c = changes[static_cast<std::size_t>(s)];
        const int before = sections_[static_cast<std::size_t>(*old)].rows;
        const int after = newCounts[static_cast<std::size_t>(s)];
        const int inserted = static_cast<int>(c.inserted.size()), deleted = static_cast<int>(c.deleted.size());
        if (after != before + inserted - deleted) {
            throw InternalInconsistency(
                "Invalid update: invalid number of rows in section " + std::to_string(s) +
                ". The number of rows contained in an existing section after the update (" + std::to_string(after) +
                ") must be equal to the number of rows contained in that section before the update (" +
                std::to_string(before) + "), plus or minus the number of rows inserted or deleted from that section (" +
                std::to_string(inserted) + " inserted, " + std::to_string(deleted) + " deleted).");
        }
    }

    // Where an old row went: none when it was deleted, reloaded or in a section that went or was reloaded.
    auto newPositionOf = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        for (const auto& [from, to] : update.moved) {
            if (from == ip) return to;
        }
        const auto s = newSectionOf[static_cast<std::size_t>(ip.section)];
        if (!s || update.reloadedSections.contains(ip.section)) return std::nullopt;
        const auto row = changes[static_cast<std::size_t>(*s)].newRowOf(ip.row);
        if (!row) return std::nullopt;
        return IndexPath{*s, *row};
    };

    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    std::vector<std::shared_ptr<TableViewCell>> leaving;
    // Rows keep their keys where they go (a reloaded row is the same row drawn anew: its new cell takes its
    // key); those deleted lose them.
    std::map<IndexPath, std::uint64_t> keys;
    for (const auto& [ip, key] : rowKeys_) {
        if (auto moved = newPositionOf(ip)) keys[*moved] = key;
    }
    rowKeys_ = std::move(keys);
    for (auto& [ip, cell] : cells_) {
        const auto moved = newPositionOf(ip);
        if (moved && !update.reloaded.contains(ip)) {
            kept[*moved] = cell;
            cell->displayedAt_ = moved;
        } else {
            if (moved && cell->rowKey_ && !cell->rowKeyNamed_) rowKeys_[*moved] = *cell->rowKey_;
            leaving.push_back(cell);
        }
    }
    // The anchor of a Shift-click follows its row, and goes with it.
    if (clickAnchor_) clickAnchor_ = newPositionOf(*clickAnchor_);
    std::set<IndexPath> selection;
    for (const IndexPath& ip : selected_) {
        if (update.reloaded.contains(ip)) continue;
        if (auto moved = newPositionOf(ip)) selection.insert(*moved);
    }
    // A focused row that goes leaves the focus to the row that takes its place (or the one above the end), so
    // the keyboard stays in the table.
    const std::optional<IndexPath> focusedBefore = focused_;
    if (focused_) focused_ = update.reloaded.contains(*focused_) ? std::nullopt : newPositionOf(*focused_);
    if (lastFocused_) lastFocused_ = newPositionOf(*lastFocused_);
    // The row that takes a departed focused row's place: the first one below it that stays.
    std::optional<IndexPath> focusSuccessor;
    if (focusedBefore && !focused_ && focusedBefore->section < static_cast<int>(sections_.size())) {
        const int oldRows = sections_[static_cast<std::size_t>(focusedBefore->section)].rows;
        for (int row = focusedBefore->row + 1; row < oldRows && !focusSuccessor; ++row) {
            const IndexPath below{focusedBefore->section, row};
            if (!update.reloaded.contains(below)) focusSuccessor = newPositionOf(below);
        }
    }
    std::vector<SectionState> sections(static_cast<std::size_t>(newSections));
    for (int s = 0; s < newSections; ++s) {
        SectionState& section = sections[static_cast<std::size_t>(s)];
        section.rows = newCounts[static_cast<std::size_t>(s)];
        const auto old = oldSectionOf[static_cast<std::size_t>(s)];
        if (!old || update.reloadedSections.contains(*old)) continue;
        for (const auto& [row, delta] : sections_[static_cast<std::size_t>(*old)].heightDeltas) {
            if (auto moved = newPositionOf({*old, row}); moved && moved->section == s) section.heightDeltas[moved->row] = delta;
        }
    }
    // Section headers and footers follow their sections; those of sections that went or were reloaded leave.
    auto remap = [&](std::map<int, std::shared_ptr<View>>& shown) {
        std::map<int, std::shared_ptr<View>> result;
        for (auto& [old, view] : shown) {
            const auto s = newSectionOf[static_cast<std::size_t>(old)];
            if (s && !update.reloadedSections.contains(old)) result[*s] = view;
            else enqueueSupplementary(view);
        }
        shown = std::move(result);
    };
    remap(headers_);
    remap(footers_);

    for (const auto& cell : leaving) {
        if (TableViewDelegate* d = delegate.get(); d && cell->displayedAt_) d->didEndDisplayingCell(*this, *cell, *cell->displayedAt_);
        enqueueForReuse(cell);
    }
    cells_ = std::move(kept);
    selected_ = std::move(selection);
    for (auto& [ip, cell] : cells_) cell->setSelected(selected_.contains(ip), false);
    sections_ = std::move(sections);
    for (int s = 0; s < newSections; ++s) {
        SectionState& section = sections_[static_cast<std::size_t>(s)];
        section.headerTitle = source ? source->titleForHeaderInSection(*this, s) : std::nullopt;
        section.footerTitle = source ? source->titleForFooterInSection(*this, s) : std::nullopt;
        section.headerHeight = headerHeightFor(s, section.headerTitle);
        section.footerHeight = footerHeightFor(s, section.footerTitle);
        TableViewDelegate* d = delegate.get();
        section.headerFromTitle = section.headerTitle && !section.headerTitle->empty() && sectionHeaderHeight < 0 &&
                                  !(d && d->heightForHeaderInSection(*this, s));
        section.footerFromTitle = section.footerTitle && !section.footerTitle->empty() && sectionFooterHeight < 0 &&
                                  !(d && d->heightForFooterInSection(*this, s));
        section.measuredAt = cellWidth();
    }
    computeGeometry();
    const CGPoint offset = contentOffset(), limit = maximumContentOffset();
    if (offset.y > limit.y) setContentOffset({offset.x, limit.y});
    updateDisplay();
    for (const IndexPath& ip : update.reconfigured) {
        auto found = cells_.find(ip);
        if (found == cells_.end() || !source) continue;
        reconfiguring_ = std::make_pair(ip, found->second);
        auto cell = source->cellForRowAt(*this, ip);
        reconfiguring_.reset();
        found->second = cell;
    }
    if (focusedBefore && !focused_ && focusedBefore->section < static_cast<int>(sections_.size())) {
        const int rows = sections_[static_cast<std::size_t>(focusedBefore->section)].rows;
        if (rows > 0) {
            const IndexPath replacement =
                focusSuccessor ? *focusSuccessor : IndexPath{focusedBefore->section, std::min(focusedBefore->row, rows - 1)};
            focused_ = replacement;
            if (TableViewCell* cell = cellForRowAt(replacement)) cell->updateFocus(true, {});
            // Where the selection follows the focus and went with the row, the row in its place is selected as
            // the focus moving there would select it, once the update is over.
            if (selectionFollowsFocus && selected_.empty() && allowsSelection) {
                MainQueue::shared().async([weak = Weak<TableView>(this), replacement] {
                    TableView* self = weak.get();
                    if (!self || self->focused_ != replacement || !self->selected_.empty() || !self->isValid(replacement)) return;
                    self->selectAsTap(replacement);
                });
            }
        } else {
            setFocusedTable(nullptr);
        }
    }
}

void TableView::scrollToRow(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    reloadDataIfNeeded();
    lastScrolledRow_ = indexPath;
    if (!isValid(indexPath)) return;
    const CGRect rect = rectForRow(indexPath);
    const CGFloat height = viewportSize().height;
    const EdgeInsets inset = adjustedContentInset();
    CGPoint offset = contentOffset();
    switch (position) {
        case TableViewScrollPosition::top: {
            // In a plain table the row comes to rest under its section's floating header.
            const SectionState& section = sections_[static_cast<std::size_t>(indexPath.section)];
            offset.y = rect.minY() - inset.top - (style == TableViewStyle::plain ? section.headerHeight : 0);
            break;
        }
        case TableViewScrollPosition::middle: offset.y = rect.minY() + rect.size.height / 2 - height / 2; break;
        case TableViewScrollPosition::bottom: offset.y = rect.maxY() - height + inset.bottom; break;
        case TableViewScrollPosition::none: {
            // In a plain table the section's floating header covers the top of the viewport.
            const CGFloat header = style == TableViewStyle::plain ? sections_[static_cast<std::size_t>(indexPath.section)].headerHeight : 0;
            if (rect.minY() < offset.y + inset.top + header) offset.y = rect.minY() - inset.top - header;
            else if (rect.maxY() > offset.y + height - inset.bottom) offset.y = rect.maxY() - height + inset.bottom;
            break;
        }
    }
    setContentOffset(clamped(offset), animated);
}

// Selection and editing

void TableView::selectRow(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position) {
    reloadDataIfNeeded();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (!indexPath || !multiple) {
        for (const IndexPath& ip : std::set(selected_)) deselectRow(ip, false);
    }
    if (!indexPath || !isValid(*indexPath)) return;
    selected_.insert(*indexPath);
    if (TableViewCell* cell = cellForRowAt(*indexPath)) cell->setSelected(true, false);
    if (position != TableViewScrollPosition::none) scrollToRow(*indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool) {
    selected_.erase(indexPath);
    if (auto found = cells_.find(indexPath); found != cells_.end()) found->second->setSelected(false, false);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    return selected_.empty() ? std::nullopt : std::optional<IndexPath>(*selected_.begin());
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

void TableView::setEditing(bool editing, bool) {
    if (editing == isEditing_) return;
    for (const IndexPath& ip : std::set(selected_)) deselectRow(ip, false);
    isEditing_ = editing;
    TableViewDataSource* source = dataSource.get();
    TableViewDelegate* d = delegate.get();
    for (auto& [indexPath, cell] : cells_) {
        cell->setEditing(editing, false);
        cell->editingControl_.reset();
        cell->deleteConfirmation_.reset();
        cell->showsSelectionControl_ = false;
        if (editing && source && source->canEditRowAt(*this, indexPath)) {
            const auto control = d ? d->editingStyleForRowAt(*this, indexPath) : TableViewCellEditingStyle::remove;
            if (allowsMultipleSelectionDuringEditing) cell->showsSelectionControl_ = true;
            else if (control != TableViewCellEditingStyle::none) cell->editingControl_ = control;
        }
        cell->showsReorderControl_ = editing && source && source->canMoveRowAt(*this, indexPath);
        cell->layoutSubviews();
    }
}

bool TableView::selectAsTap(const IndexPath& indexPath) {
    auto keepAlive = weak_from_this().lock();
    TableViewDelegate* d = delegate.get();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (multiple && selected_.contains(indexPath)) {
        auto target = d ? d->willDeselectRowAt(*this, indexPath) : std::optional(indexPath);
        if (!target) return false;
        deselectRow(*target, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, *target);
        return true;
    }
    auto target = d ? d->willSelectRowAt(*this, indexPath) : std::optional(indexPath);
    if (!target) return false;
    if (!multiple) {
        for (const IndexPath& other : std::set(selected_)) {
            if (other == *target) continue;
            deselectRow(other, false);
            if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
        }
    }
    selected_.insert(*target);
    if (TableViewCell* cell = cellForRowAt(*target)) cell->setSelected(true, false);
    if ((d = delegate.get())) d->didSelectRowAt(*this, *target);
    return true;
}

// What a user does

bool TableView::userTapRow(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    if (found == cells_.end()) return false;
    // A tap while a row shows its delete button only hides the button.
    if (hideDeleteConfirmation()) return false;
    auto cell = found->second;
    const CGRect bounds = cell->bounds();
    if (!deliverTouch(*cell, {bounds.size.width / 2, bounds.size.height / 2}, false)) return false;
    if (isEditing_ ? !(allowsSelectionDuringEditing || allowsMultipleSelectionDuringEditing) : !allowsSelection) return false;
    TableViewDelegate* d = delegate.get();
    if (d && !d->shouldHighlightRowAt(*this, indexPath)) return false;
    return selectAsTap(indexPath);
}

bool TableView::userClickRow(const IndexPath& indexPath, ClickModifier modifier) {
    reloadDataIfNeeded();
    if (!cells_.contains(indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    const bool multiple = isEditing_ ? allowsMultipleSelectionDuringEditing : allowsMultipleSelection;
    if (modifier != ClickModifier::none && !multiple && !isEditing_ && allowsMultipleSelectionDuringEditing) {
        // The table takes several rows in editing mode only: the keys begin that, as the two-finger pan does.
        const IndexPath from = modifier == ClickModifier::extend && clickAnchor_ && isValid(*clickAnchor_) ? *clickAnchor_ : indexPath;
        setClickAnchor(indexPath);
        return userMultipleSelectionPan(from, indexPath);
    }
    if (allowsFocus && focused_ != indexPath) {
        TableViewDelegate* d = delegate.get();
        if (!d || d->canFocusRowAt(*this, indexPath)) moveFocus(indexPath);
    }
    if (!multiple || isEditing_ || modifier == ClickModifier::toggle) {
        setClickAnchor(indexPath);
        return userTapRow(indexPath);
    }
    if (modifier == ClickModifier::extend && clickAnchor_ && isValid(*clickAnchor_)) {
        const IndexPath first = std::min(*clickAnchor_, indexPath), last = std::max(*clickAnchor_, indexPath);
        bool changed = false;
        for (int s = first.section; s <= last.section && s < static_cast<int>(sections_.size()); ++s) {
            const int start = s == first.section ? first.row : 0;
            const int end = s == last.section ? last.row : sections_[static_cast<std::size_t>(s)].rows - 1;
            for (int r = start; r <= end; ++r) {
                const IndexPath at{s, r};
                if (at != indexPath && isValid(at) && !selected_.contains(at)) changed = selectAsTap(at) || changed;
            }
        }
        // The row clicked is selected last: it is the one the person chose (the delegate hears so also when it
        // was selected already).
        if (!selected_.contains(indexPath)) return selectAsTap(indexPath) || changed;
        if (TableViewDelegate* d = delegate.get()) d->didSelectRowAt(*this, indexPath);
        return true;
    }
    // A plain click: this row alone.
    setClickAnchor(indexPath);
    TableViewDelegate* d = delegate.get();
    for (const IndexPath& other : std::set(selected_)) {
        if (other == indexPath) continue;
        deselectRow(other, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
    }
    if (selected_.contains(indexPath)) return true;
    return userTapRow(indexPath);
}

void TableView::userTapBackground() {
    auto keepAlive = weak_from_this().lock();
    // The table's own tap recognizers see the tap (below the last row); the field being edited ends.
    if (isHiddenInHierarchy() || !isUserInteractionEnabled) return;
    if (hideDeleteConfirmation()) return;
    const CGRect shown = visibleRect();
    deliverTouch(*this, {shown.minX() + shown.size.width / 2, std::min(shown.maxY() - 1, std::max(shown.minY(), contentSize().height + 1))}, false);
    if (Window* in = window()) in->endEditing(false);
}

std::optional<SwipeActionsConfiguration> TableView::userSwipeRow(const IndexPath& indexPath, bool leading) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(indexPath)) return std::nullopt;
    return leading ? d->leadingSwipeActionsConfigurationForRowAt(*this, indexPath)
                   : d->trailingSwipeActionsConfigurationForRowAt(*this, indexPath);
}

std::optional<bool> TableView::userPerformSwipeAction(const IndexPath& indexPath, bool leading, const std::string& title) {
    auto configuration = userSwipeRow(indexPath, leading);
    if (!configuration) return std::nullopt;
    for (const auto& action : configuration->actions) {
        if (action->title != title) continue;
        std::optional<bool> reported;
        auto cell = cells_.at(indexPath);
        action->perform(*cell, [&reported](bool done) { reported = done; });
        return reported;
    }
    return std::nullopt;
}

std::optional<bool> TableView::userFullSwipeRow(const IndexPath& indexPath, bool leading) {
    auto configuration = userSwipeRow(indexPath, leading);
    if (!configuration || configuration->actions.empty() || !configuration->performsFirstActionWithFullSwipe) {
        return std::nullopt;
    }
    std::optional<bool> reported;
    auto cell = cells_.at(indexPath);
    auto action = configuration->actions.front();
    action->perform(*cell, [&reported](bool done) { reported = done; });
    return reported;
}

std::shared_ptr<Menu> TableView::userOpenContextMenu(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(indexPath)) return nullptr;
    const CGRect rect = rectForRow(indexPath);
    auto configuration = d->contextMenuConfigurationForRowAt(*this, indexPath, {rect.minX() + rect.size.width / 2,
                                                                                rect.minY() + rect.size.height / 2});
    if (!configuration || !configuration->actionProvider) return nullptr;
    return configuration->actionProvider({});
}

bool TableView::userTapEditingControl(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || found == cells_.end() || !source || !found->second->editingControl_) return false;
    auto keepAlive = weak_from_this().lock();
    auto cell = found->second;
    if (*cell->editingControl_ == TableViewCellEditingStyle::remove) {
        // The control shows the row's delete button, or hides it again; only the button deletes.
        const bool wasShowing = cell->deleteConfirmation_.has_value();
        hideDeleteConfirmation();
        if (wasShowing) return true;
        TableViewDelegate* d = delegate.get();
        cell->deleteConfirmation_ = (d ? d->titleForDeleteConfirmationButtonForRowAt(*this, indexPath) : std::nullopt).value_or("Delete");
        cell->layoutSubviews();
        return true;
    }
    hideDeleteConfirmation();
    source->commitEditingStyle(*this, *cell->editingControl_, indexPath);
    return true;
}

bool TableView::userTapDeleteConfirmation(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || found == cells_.end() || !source || !found->second->deleteConfirmation_) return false;
    auto keepAlive = weak_from_this().lock();
    hideDeleteConfirmation();
    source->commitEditingStyle(*this, TableViewCellEditingStyle::remove, indexPath);
    return true;
}

std::optional<IndexPath> TableView::deleteConfirmationRow() const {
    for (const auto& [indexPath, cell] : cells_)
        if (cell->deleteConfirmation_) return indexPath;
    return std::nullopt;
}

bool TableView::hideDeleteConfirmation() {
    bool hid = false;
    for (auto& [indexPath, cell] : cells_) {
        if (!cell->deleteConfirmation_) continue;
        cell->deleteConfirmation_.reset();
        cell->layoutSubviews();
        hid = true;
    }
    return hid;
}

bool TableView::userTapAccessoryButton(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    auto found = cells_.find(indexPath);
    if (found == cells_.end()) return false;
    const auto type = isEditing_ ? found->second->editingAccessoryType : found->second->accessoryType;
    if (type != TableViewCellAccessoryType::detailButton && type != TableViewCellAccessoryType::detailDisclosureButton) return false;
    if (TableViewDelegate* d = delegate.get()) d->accessoryButtonTappedForRowWith(*this, indexPath);
    return true;
}

bool TableView::userMoveRow(const IndexPath& from, const IndexPath& to) {
    reloadDataIfNeeded();
    TableViewDataSource* source = dataSource.get();
    if (!isEditing_ || !source || !cells_.contains(from) || !source->canMoveRowAt(*this, from)) return false;
    // A row can land at any row of its own section, or at any position up to the end of another.
    auto canLand = [&](const IndexPath& ip) {
        if (ip.section < 0 || ip.section >= static_cast<int>(sections_.size()) || ip.row < 0) return false;
        const int rows = sections_[static_cast<std::size_t>(ip.section)].rows;
        return ip.row < (ip.section == from.section ? rows : rows + 1);
    };
    if (!canLand(to)) return false;
    IndexPath target = to;
    if (TableViewDelegate* d = delegate.get()) target = d->targetIndexPathForMoveFromRowAt(*this, from, to);
    if (!canLand(target)) return false;
    if (target == from) return true;
    auto keepAlive = weak_from_this().lock();
    source->moveRowAt(*this, from, target);
    PendingUpdate update;
    update.moved.push_back({from, target});
    applyUpdate(update, true);
    return true;
}

bool TableView::userMultipleSelectionPan(const IndexPath& from, const IndexPath& through) {
    reloadDataIfNeeded();
    TableViewDelegate* d = delegate.get();
    if (!d || !cells_.contains(from) || !d->shouldBeginMultipleSelectionInteractionAt(*this, from)) return false;
    auto keepAlive = weak_from_this().lock();
    setEditing(true, true);
    d->didBeginMultipleSelectionInteractionAt(*this, from);
    const IndexPath first = std::min(from, through), last = std::max(from, through);
    for (int s = first.section; s <= last.section && s < static_cast<int>(sections_.size()); ++s) {
        const int start = s == first.section ? first.row : 0;
        const int end = s == last.section ? last.row : sections_[static_cast<std::size_t>(s)].rows - 1;
        for (int r = start; r <= end; ++r) {
            if (isValid({s, r}) && !selected_.contains({s, r})) selectAsTap({s, r});
        }
    }
    if ((d = delegate.get())) d->didEndMultipleSelectionInteraction(*this);
    return true;
}

std::optional<IndexPath> TableView::focusKeptRow() const {
    const auto row = focused_ ? focused_ : lastFocused_;
    if (!row || !isValid(*row)) return std::nullopt;
    return row;
}

void TableView::moveFocus(std::optional<IndexPath> next) {
    const auto keptBefore = focusKeptRow();
    FocusUpdateContext context;
    context.previouslyFocusedIndexPath = focused_;
    context.nextFocusedIndexPath = next;
    TableViewCell* previousCell = focused_ ? cellForRowAt(*focused_) : nullptr;
    TableViewCell* nextCell = next ? cellForRowAt(*next) : nullptr;
    context.previouslyFocusedView = previousCell;
    context.nextFocusedView = nextCell;
    if (focused_) lastFocused_ = focused_;
    focused_ = next;
    focusedItem_ = next ? namedItemAt(*next) : std::nullopt;
    setFocusedTable(next ? this : nullptr);
    if (previousCell && previousCell != nextCell) previousCell->updateFocus(false, context);
    if (nextCell) nextCell->updateFocus(true, context);
    if (TableViewDelegate* d = delegate.get()) d->didUpdateFocus(*this, context);
    // A row kept displayed only for the focus, out of view, gives its cell back.
    if (keptBefore && keptBefore != focusKeptRow()) {
        const auto visible = indexPathsForVisibleRows();
        if (std::find(visible.begin(), visible.end(), *keptBefore) == visible.end()) updateDisplay();
    }
}

bool TableView::userFocusRow(const IndexPath& indexPath) {
    reloadDataIfNeeded();
    if (!allowsFocus || !isValid(indexPath)) return false;
    TableViewDelegate* d = delegate.get();
    if (d && !d->canFocusRowAt(*this, indexPath)) return false;
    auto keepAlive = weak_from_this().lock();
    // The focused row comes into view whole, and has a cell.
    const auto scrolled = lastScrolledRow_;
    scrollToRow(indexPath, TableViewScrollPosition::none, false);
    lastScrolledRow_ = scrolled;
    moveFocus(indexPath);
    if (!selectionFollowsFocus) return true;
    // The row the keyboard selected by moving there is where Shift extends the selection from.
    clickAnchor_ = indexPath;
    // The focused row becomes the selection, alone, as a plain click makes it.
    d = delegate.get();
    for (const IndexPath& other : std::set(selected_)) {
        if (other == indexPath) continue;
        deselectRow(other, false);
        if ((d = delegate.get())) d->didDeselectRowAt(*this, other);
    }
    if (!selected_.contains(indexPath)) selectAsTap(indexPath);
    return true;
}

bool TableView::userMoveFocus(int rows) {
    reloadDataIfNeeded();
    std::optional<IndexPath> start = focused_;
    if (!start) {
        if (TableViewDelegate* d = delegate.get()) start = d->indexPathForPreferredFocusedView(*this);
        if (!start && remembersLastFocusedIndexPath) start = lastFocused_;
        if (start && isValid(*start)) return userFocusRow(*start);
        return isValid({0, 0}) && userFocusRow({0, 0});
    }
    IndexPath next = *start;
    next.row += rows;
    while (next.row < 0 && next.section > 0) {
        --next.section;
        next.row += sections_[static_cast<std::size_t>(next.section)].rows;
    }
    while (next.section < static_cast<int>(sections_.size()) && next.row >= sections_[static_cast<std::size_t>(next.section)].rows) {
        next.row -= sections_[static_cast<std::size_t>(next.section)].rows;
        ++next.section;
    }
    return isValid(next) && userFocusRow(next);
}

bool TableView::userMoveFocus(FocusMove move) {
    reloadDataIfNeeded();
    if (!focused_ || !isValid(*focused_)) return userMoveFocus(0);
    auto flat = [this](const IndexPath& ip) {
        int index = ip.row;
        for (int s = 0; s < ip.section; ++s) index += sections_[static_cast<std::size_t>(s)].rows;
        return index;
    };
    int total = 0;
    for (const SectionState& section : sections_) total += section.rows;
    if (total == 0) return false;
    // A page is the rows that fit the viewport, less one kept in view.
    const CGFloat base = baseRowHeight();
    const int page = std::max(1, static_cast<int>(viewportSize().height / (base > 0 ? base : 44)) - 1);
    const int current = flat(*focused_);
    int target = current;
    switch (move) {
        case FocusMove::previous: target = current - 1; break;
        case FocusMove::next: target = current + 1; break;
        case FocusMove::pageUp: target = std::max(0, current - page); break;
        case FocusMove::pageDown: target = std::min(total - 1, current + page); break;
        case FocusMove::first: target = 0; break;
        case FocusMove::last: target = total - 1; break;
    }
    if (target < 0 || target >= total) return false;
    // Rows the delegate will not focus are passed over in the direction of the move.
    const int step = target < current || move == FocusMove::last ? -1 : 1;
    TableViewDelegate* d = delegate.get();
    for (int index = target; index >= 0 && index < total; index += step) {
        IndexPath next{0, index};
        while (next.section < static_cast<int>(sections_.size()) && next.row >= sections_[static_cast<std::size_t>(next.section)].rows) {
            next.row -= sections_[static_cast<std::size_t>(next.section)].rows;
            ++next.section;
        }
        if (next == *focused_) return true;
        if (!d || d->canFocusRowAt(*this, next)) return userFocusRow(next);
    }
    return false;
}

void TableView::userLeaveFocus() {
    if (focused_) moveFocus(std::nullopt);
}

std::optional<IndexPath> TableView::focusEntry() const {
    if (focused_ && isValid(*focused_)) return focused_;
    // Where the selection follows the focus, a remembered row that code took out of the selection (a row shown
    // and selected by a command) gives way to the selection.
    const bool selectionMoved = selectionFollowsFocus && !selected_.empty() && lastFocused_ && !selected_.contains(*lastFocused_);
    if (remembersLastFocusedIndexPath && lastFocused_ && isValid(*lastFocused_) && !selectionMoved) return lastFocused_;
    if (!selected_.empty() && isValid(*selected_.begin())) return *selected_.begin();
    for (int s = 0; s < static_cast<int>(sections_.size()); ++s)
        if (sections_[static_cast<std::size_t>(s)].rows > 0) return IndexPath{s, 0};
    return std::nullopt;
}

std::vector<DragItem> TableView::userBeginDrag(const IndexPath& indexPath, std::optional<CGPoint> location) {
    reloadDataIfNeeded();
    TableViewDragDelegate* d = dragDelegate.get();
    if (!dragInteractionEnabled || !d || !cells_.contains(indexPath)) return {};
    const CGRect rect = rectForRow(indexPath);
    DragSession session{this, location.value_or(CGPoint{rect.minX() + rect.size.width / 2, rect.minY() + rect.size.height / 2})};
    return d->itemsForBeginningDragSession(*this, session, indexPath);
}

bool TableView::userDragRow(const IndexPath& indexPath, DropTarget& target) {
    const auto items = userBeginDrag(indexPath);
    if (items.empty() || !target.canHandleDrop(items.front().data)) return false;
    target.performDrop(items.front().data);
    return true;
}

DropProposal TableView::userDragOver(const std::vector<DragItem>& items, std::optional<IndexPath> destination) {
    reloadDataIfNeeded();
    TableViewDropDelegate* d = dropDelegate.get();
    if (!d || items.empty() || !d->canHandleDrop(*this, items)) return {};
    return d->dropSessionDidUpdate(*this, items, destination);
}

bool TableView::userDrop(const std::vector<DragItem>& items, std::optional<IndexPath> destination) {
    const DropProposal proposal = userDragOver(items, destination);
    if (!proposal.accepts()) return false;
    dropDelegate->performDrop(*this, items, destination, proposal);
    return true;
}

std::vector<std::vector<std::string>> TableView::rowTexts(int section) {
    reloadDataIfNeeded();
    std::vector<std::vector<std::string>> rows;
    TableViewDataSource* source = dataSource.get();
    for (int row = 0; row < numberOfRowsInSection(section); ++row) {
        std::vector<std::string> texts;
        if (TableViewCell* cell = cellForRowAt({section, row})) {
            cell->collectTexts(texts);
        } else if (source) {
            auto asked = source->cellForRowAt(*this, {section, row});
            if (asked) {
                asked->collectTexts(texts);
                enqueueForReuse(asked);
            }
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}

namespace {
Weak<TableView> focusedTableView;
}

void TableView::setFocusedTable(TableView* table) {
    if (table || focusedTableView.get() == this) focusedTableView = table;
}

TableView* TableView::focusedTable() { return focusedTableView.get(); }

void TableViewController::loadView() {
    auto table = std::make_shared<TableView>(style_);
    table->dataSource = this;
    table->delegate = this;
    setView(table);
}

TableView& TableViewController::tableView() { return static_cast<TableView&>(view()); }

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (clearsSelectionOnViewWillAppear) {
        for (const IndexPath& ip : tableView().indexPathsForSelectedRows()) tableView().deselectRow(ip, animated);
    }
}

void TableViewController::setEditing(bool editing, bool animated) {
    ViewController::setEditing(editing, animated);
    tableView().setEditing(editing, animated);
}

std::shared_ptr<TableViewCell> TableViewController::cellForRowAt(TableView&, const IndexPath&) { return nullptr; }

}  // namespace ui
