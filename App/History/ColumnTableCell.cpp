#include "App/History/ColumnTableCell.h"

#include "App/Model/Flag.h"
#include "App/Model/RowColumn.h"

namespace tarn {

namespace {
// A mark read as words: a flag by its colour, a tick as "Yes".
std::optional<std::string> markName(const std::string& text, const std::optional<ui::Color>& color) {
    if (text == checkMark) return "Yes";
    if (text != flagMark) return std::nullopt;
    for (const Flag flag : allFlags)
        if (color == ui::Color(tarn::color(flag))) return std::string(title(flag)) + " flag";
    return "Flagged";
}
}  // namespace

ColumnTableCollectionCell::ColumnTableCollectionCell() : label(std::make_shared<ui::Label>()) {
    label->font = ui::Font::preferredFont(ui::TextStyle::footnote);
    label->textColor = ui::Color::label();
    label->translatesAutoresizingMaskIntoConstraints = false;
    ui::View& content = contentView();
    content.addSubview(label);
    ui::LayoutConstraint::activate({
        label->topAnchor().constraint(content.topAnchor()),
        label->bottomAnchor().constraint(content.bottomAnchor()),
        label->leadingAnchor().constraint(content.leadingAnchor(), textInset),
        label->trailingAnchor().constraint(content.trailingAnchor(), -textInset),
    });
}

ColumnTableCellBase::ColumnTableCellBase(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)), collectionView(std::make_shared<ui::CollectionView>()) {
    separatorInset = {};
    selectionStyle = ui::TableViewCellSelectionStyle::blue;
    selectedBackgroundView = std::make_shared<ui::View>();
    selectedBackgroundView->backgroundColor = ui::Color::secondarySystemFill();
    contentView().layoutMargins = {};

    collectionView->backgroundColor = ui::Color::clear();
    collectionView->translatesAutoresizingMaskIntoConstraints = false;
    collectionView->dataSource = this;
    collectionView->delegate = this;
    static_cast<ui::ScrollView&>(*collectionView).delegate = this;
    collectionView->showsHorizontalScrollIndicator = false;
    collectionView->showsVerticalScrollIndicator = false;
    ui::CollectionViewFlowLayout layout;
    layout.scrollDirection = ui::CollectionViewFlowLayout::ScrollDirection::horizontal;
    layout.minimumLineSpacing = 0;
    layout.minimumInteritemSpacing = 0;
    collectionView->flowLayout = layout;
    ui::View& content = contentView();
    content.addSubview(collectionView);
    auto bottom = collectionView->bottomAnchor().constraint(content.bottomAnchor());
    bottom->priority = ui::layoutPriorityDefaultHigh;
    ui::LayoutConstraint::activate({
        collectionView->topAnchor().constraint(content.topAnchor()),
        collectionView->leadingAnchor().constraint(content.leadingAnchor()),
        collectionView->trailingAnchor().constraint(content.trailingAnchor()),
        collectionView->heightAnchor().constraint(rowHeight),
        bottom,
    });
    // The recogniser lives in this cell's own subview, so its target cannot outlive it.
    defineAction("tap", [this](ui::Sender) { tap(); });
    collectionView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(this, "tap"));
}

void ColumnTableCellBase::tap() {
    if (tapping) tapping();
}

void ColumnTableCellBase::configureColumns(std::vector<Column> newColumns, ui::CGFloat offset) {
    columns = std::move(newColumns);
    collectionView->reloadData();
    collectionView->layoutIfNeeded();
    setOffset(offset);
}

void ColumnTableCellBase::setColumns(std::vector<Column> newColumns) {
    columns = std::move(newColumns);
    collectionView->invalidateLayout();
}

void ColumnTableCellBase::setOffset(ui::CGFloat offset) {
    collectionView->setContentOffset({offset, collectionView->contentOffset().y});
}

std::shared_ptr<ui::CollectionViewCell> ColumnTableCellBase::cellForItemAt(ui::CollectionView& view, const ui::IndexPath& indexPath) {
    auto cell = view.dequeueConfiguredReusableCell(registration_, indexPath, indexPath.row);
    const Column& column = columns.at(static_cast<std::size_t>(indexPath.row));
    ui::Label& label = *cell->label;
    const auto text = hasRow() ? rowText(column.kind) : std::nullopt;
    label.setText(text);
    cell->accessibilityLabel = text ? markName(*text, rowColor(column.kind)) : std::nullopt;
    switch (textAlignment(column.kind)) {
        case Column::Alignment::left: label.textAlignment = ui::TextAlignment::left; break;
        case Column::Alignment::center: label.textAlignment = ui::TextAlignment::center; break;
        case Column::Alignment::right: label.textAlignment = ui::TextAlignment::right; break;
    }
    // White only on the focused row's blue, which shows while the row is selected.
    label.textColor = rowColor(column.kind).value_or(isFocused() && isSelected() ? ui::Color::white() : ui::Color::label());
    return cell;
}

std::optional<ui::CGSize> ColumnTableCellBase::sizeForItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= columns.size()) return std::nullopt;
    return ui::CGSize{columns[static_cast<std::size_t>(indexPath.row)].width, rowHeight};
}

void ColumnTableCellBase::scrollViewDidScroll(ui::ScrollView& view) {
    // Offsets the table sets are not reported back.
    if ((view.isTracking() || view.isDecelerating()) && scrolling) scrolling(view.contentOffset().x);
}

void ColumnTableCellBase::didUpdateFocus(const ui::FocusUpdateContext& context) {
    ui::TableViewCell::didUpdateFocus(context);
    // Also when the focus comes without a move (the row taking a deleted focused row's place).
    selectedBackgroundView->backgroundColor = isFocused() ? ui::Color::systemBlue() : ui::Color::secondarySystemFill();
    collectionView->reloadData();
}

}  // namespace tarn
