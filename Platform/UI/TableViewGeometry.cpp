// Where sections, rows and their titles lie in the content, and scrolling a row into view.
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cmath>

#include "Platform/UI/TextLayout.h"

namespace ui {

namespace {
constexpr CGFloat untitledGroupGap = 20;

// The height of a section's title band: its text in the title font, wrapped at the width.
CGFloat titleHeight(const std::string& title, CGFloat width) {
    const EdgeInsets insets = TableViewHeaderFooterView::titleInsets;
    const CGFloat inner = std::max<CGFloat>(1, width - insets.left - insets.right);
    const CGFloat text = measureText(title, Font::preferredFont(TextStyle::footnote), inner).height;
    return std::max<CGFloat>(28, std::ceil(insets.top + text + insets.bottom));
}
}  // namespace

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
        readSectionTitles(s, section);
    }
    sections_ = std::move(sections);
    markChanged();
}

// A section's titles, and the heights of its header and footer at the table's width.
void TableView::readSectionTitles(int s, SectionState& section) {
    TableViewDataSource* source = dataSource.get();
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

}  // namespace ui
