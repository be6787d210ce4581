#include "App/History/ColumnTableHeader.h"

#include <cmath>

#include "Platform/UI/ViewAccessibility.h"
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

// How a column's edge reads its width.
std::string widthText(ui::CGFloat width) { return std::to_string(static_cast<long>(std::lround(width))); }

// A step of a column's width by keys at its edge.
constexpr ui::CGFloat widthStep = 10;

// Column `i` of a header at `width` (never below 50 points), the columns after it moved along; the owner hears.
void resize(ColumnTableHeader& header, std::size_t i, ui::CGFloat width) {
    auto& columns = header.columns;
    auto& views = header.columnViews;
    if (i >= columns.size() || i >= views.size()) return;
    ui::CGFloat left = header.textInset;
    for (std::size_t k = 0; k < i; ++k) left += columns[k].width;
    if (width <= 50) width = 50;
    columns[i].width = width;
    views[i]->frame = ui::CGRect{views[i]->frame.origin, {width, header.rowHeight}};
    ui::CGFloat next = left + width;
    for (std::size_t k = i + 1; k < views.size(); ++k) {
        views[k]->frame = ui::CGRect::make(next, 0, columns[k].width, header.rowHeight);
        next += columns[k].width;
    }
    for (std::size_t k = i; k < views.size(); ++k) views[k]->layoutIfNeeded();
    for (const auto& part : views[i]->subviews()) {
        if (ui::ViewAccessibility* edge = ui::accessibilityOf(*part); edge && edge->adjustable) edge->value = widthText(width);
    }
    header.scrollView->setContentSize({next, header.scrollView->contentSize().height});
    if (header.updatingColumnWidth) header.updatingColumnWidth(columns[i].kind, width);
    if (header.scrolling) header.scrolling(header.scrollView->contentOffset().x);
}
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
    // Read as the header of its column, with the order it sorts in when it is the sorted one.
    stack->accessibilityLabel = std::string(tarn::title(kind));
    ui::ViewAccessibility& heading = ui::accessibility(*stack);
    heading.header = true;
    if (kind == sorting.kind) heading.value = sorting.order == Sorting::Order::descending ? "Sorted descending" : "Sorted ascending";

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
    // The edge takes keys too: a step wider or narrower.
    ui::ViewAccessibility& edge = ui::accessibility(*handle);
    edge.adjustable = true;
    edge.value = widthText(column.width);
    edge.adjust = [weak, index](bool up) {
        auto* self = weak.get();
        if (self && index < self->columns.size()) resize(*self, index, self->columns[index].width + (up ? widthStep : -widthStep));
    };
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
    resize(*this, i, textInset + std::floor(x) + scrollView->contentOffset().x - left);
}

void ColumnTableHeader::scrollViewDidScroll(ui::ScrollView& view) {
    if (scrolling) scrolling(view.contentOffset().x);
}

}  // namespace tarn
