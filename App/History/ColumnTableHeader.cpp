#include "App/History/ColumnTableHeader.h"

#include <cmath>

#include "Platform/UI/Window.h"

namespace tarn {

namespace {
// A hairline in the separator colour, one device pixel thick.
std::shared_ptr<ui::View> hairline() {
    auto line = std::make_shared<ui::View>();
    line->backgroundColor = ui::Color::separator();
    line->translatesAutoresizingMaskIntoConstraints = false;
    return line;
}
ui::CGFloat pixel() { return 1 / ui::Screen::main().scale; }
}  // namespace

ColumnTableHeader::ColumnTableHeader(std::optional<std::string> reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)), scrollView(std::make_shared<ui::ScrollView>()) {
    scrollView->showsHorizontalScrollIndicator = false;
    scrollView->showsVerticalScrollIndicator = false;
    // It scrolls sideways by itself too (a table without rows reaches its far columns there); the rows follow.
    scrollView->delegate = this;
    scrollView->translatesAutoresizingMaskIntoConstraints = false;
    ui::View& content = contentView();
    content.addSubview(scrollView);
    ui::LayoutConstraint::activate({
        scrollView->topAnchor().constraint(content.topAnchor()),
        scrollView->leadingAnchor().constraint(content.leadingAnchor()),
        scrollView->trailingAnchor().constraint(content.trailingAnchor()),
        scrollView->bottomAnchor().constraint(content.bottomAnchor()),
    });
    // One line above the band, one along its bottom edge.
    auto above = hairline(), below = hairline();
    addSubview(above);
    addSubview(below);
    ui::LayoutConstraint::activate({
        above->bottomAnchor().constraint(topAnchor()),
        above->leadingAnchor().constraint(leadingAnchor()),
        above->trailingAnchor().constraint(trailingAnchor()),
        above->heightAnchor().constraint(pixel()),
        below->bottomAnchor().constraint(bottomAnchor()),
        below->leadingAnchor().constraint(leadingAnchor()),
        below->trailingAnchor().constraint(trailingAnchor()),
        below->heightAnchor().constraint(pixel()),
    });
    backgroundColor = ui::Color::secondarySystemBackground();
    defineAction("panned:", [this](ui::Sender sender) {
        if (auto* recognizer = dynamic_cast<ui::GestureRecognizer*>(sender)) panned(*recognizer);
    });
}

ui::CGFloat ColumnTableHeader::contentWidth() const {
    ui::CGFloat width = textInset;
    for (const Column& column : columns) width += column.width;
    return width;
}

void ColumnTableHeader::configure(const std::vector<Column>& newColumns, const Sorting& newSorting, ui::CGFloat newOffset) {
    columns = newColumns;
    sorting = newSorting;
    offset = newOffset;
    columnViews.clear();
    for (const auto& subview : std::vector(scrollView->subviews())) subview->removeFromSuperview();
    scrollView->setContentSize({contentWidth(), rowHeight});
    scrollView->setContentOffset({offset, scrollView->contentOffset().y});
    ui::CGFloat x = textInset;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        auto view = makeColumnView(columns[i], i, x);
        scrollView->addSubview(view);
        columnViews.push_back(view);
        x += columns[i].width;
    }
}

std::shared_ptr<ui::StackView> ColumnTableHeader::makeColumnView(const Column& column, std::size_t index, ui::CGFloat x) {
    auto stack = std::make_shared<ui::StackView>();
    stack->frame = ui::CGRect::make(x, 0, column.width, rowHeight);
    stack->axis = ui::LayoutAxis::horizontal;
    stack->alignment = ui::StackAlignment::center;
    stack->spacing = 0;
    const Column::Kind kind = column.kind;
    ui::Weak<ColumnTableHeader> weak(this);

    auto title = ui::Button::make(ui::ButtonType::system, ui::Action::make("", std::nullopt, [weak, kind](ui::Action&) {
        if (auto* self = weak.get()) self->tapColumn(kind);
    }));
    title->setTitle(std::string(tarn::title(kind)), ui::ControlState::normal);
    title->setTitleColor(ui::Color::label(), ui::ControlState::normal);
    title->titleLabel().font = ui::Font::preferredFont(ui::TextStyle::footnote);
    title->titleLabel().lineBreakMode = ui::LineBreakMode::byTruncatingTail;
    title->contentHorizontalAlignment = ui::ContentHorizontalAlignment::leading;
    stack->addArrangedSubview(title);

    if (kind == sorting.kind) {
        const bool descending = sorting.order == Sorting::Order::descending;
        auto indicator = ui::Button::make(ui::ButtonType::system, ui::Action::make("", std::nullopt, [weak, kind](ui::Action&) {
            if (auto* self = weak.get()) self->tapColumn(kind);
        }));
        indicator->setImage(ui::Image::systemName(descending ? "chevron.down" : "chevron.up",
                                                  ui::SymbolConfiguration::withScale(ui::SymbolScale::small)),
                            ui::ControlState::normal);
        indicator->accessibilityLabel = descending ? "Sorted descending" : "Sorted ascending";
        indicator->widthAnchor().constraint(sortOrderWidth)->setActive(true);
        stack->addArrangedSubview(indicator);
    }

    auto handle = std::make_shared<ui::Button>(ui::ButtonType::custom);
    handle->backgroundColor = ui::Color::clear();
    handle->tag = static_cast<int>(index);
    handle->accessibilityLabel = "Resize " + std::string(tarn::title(kind));
    handle->widthAnchor().constraint(2 * textInset)->setActive(true);
    handle->heightAnchor().constraint(rowHeight)->setActive(true);
    auto line = hairline();
    handle->addSubview(line);
    ui::LayoutConstraint::activate({
        line->topAnchor().constraint(handle->topAnchor()),
        line->bottomAnchor().constraint(handle->bottomAnchor()),
        line->centerXAnchor().constraint(handle->centerXAnchor()),
        line->widthAnchor().constraint(pixel()),
    });
    // Tracks a drag from the first touch.
    auto recognizer = std::make_shared<ui::LongPressGestureRecognizer>(this, "panned:");
    recognizer->minimumPressDuration = 0;
    handle->addGestureRecognizer(recognizer);
    stack->addArrangedSubview(handle);
    stack->layoutIfNeeded();
    return stack;
}

void ColumnTableHeader::tapColumn(Column::Kind kind) {
    if (kind != sorting.kind) {
        sorting = {kind, Sorting::Order::descending};
    } else {
        sorting.order = sorting.order == Sorting::Order::descending ? Sorting::Order::ascending : Sorting::Order::descending;
    }
    if (updatingSortOrder) updatingSortOrder(sorting);
}

void ColumnTableHeader::panned(ui::GestureRecognizer& recognizer) {
    auto* handle = dynamic_cast<ui::Button*>(recognizer.view());
    if (!handle) return;
    switch (recognizer.state()) {
        case ui::GestureRecognizer::State::began: handle->isHighlighted = true; return;
        case ui::GestureRecognizer::State::ended:
        case ui::GestureRecognizer::State::cancelled: handle->isHighlighted = false; return;
        case ui::GestureRecognizer::State::changed: break;
        default: return;
    }
    // A handle left over from other columns resizes nothing.
    if (handle->tag < 0 || static_cast<std::size_t>(handle->tag) >= columns.size() ||
        static_cast<std::size_t>(handle->tag) >= columnViews.size())
        return;
    const auto i = static_cast<std::size_t>(handle->tag);
    const ui::CGFloat x = recognizer.location(this).x;
    ui::CGFloat left = textInset;
    for (std::size_t k = 0; k < i; ++k) left += columns[k].width;
    ui::CGFloat width = textInset + std::floor(x) + scrollView->contentOffset().x - left;
    if (width <= 50) width = 50;
    columns[i].width = width;
    columnViews[i]->frame.size = {width, rowHeight};
    ui::CGFloat next = left + width;
    for (std::size_t k = i + 1; k < columnViews.size(); ++k) {
        columnViews[k]->frame = ui::CGRect::make(next, 0, columns[k].width, rowHeight);
        next += columns[k].width;
    }
    for (std::size_t k = i; k < columnViews.size(); ++k) columnViews[k]->layoutIfNeeded();
    scrollView->setContentSize({contentWidth(), scrollView->contentSize().height});
    if (updatingColumnWidth) updatingColumnWidth(columns[i].kind, width);
    if (scrolling) scrolling(scrollView->contentOffset().x);
}

void ColumnTableHeader::scrollViewDidScroll(ui::ScrollView& view) {
    if (scrolling) scrolling(view.contentOffset().x);
}

}  // namespace tarn
