// Constraint layout and text measurement: the frames the renderer draws.

#include <cmath>

#include <gtest/gtest.h>

#include "Platform/Graphics/TextMetrics.h"
#include "Platform/UI/Controls.h"
#include "Platform/UI/Layout.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/TextLayout.h"
#include "Platform/UI/ViewController.h"

namespace ui {
namespace {

std::shared_ptr<Label> label(const std::string& text, int lines = 1) {
    auto l = std::make_shared<Label>();
    l->setText(text);
    l->numberOfLines = lines;
    l->translatesAutoresizingMaskIntoConstraints = false;
    return l;
}

void pin(View& view, View& to, EdgeInsets insets = {}) {
    LayoutConstraint::activate({
        view.topAnchor().constraint(to.topAnchor(), insets.top),
        view.leadingAnchor().constraint(to.leadingAnchor(), insets.left),
        view.trailingAnchor().constraint(to.trailingAnchor(), -insets.right),
        view.bottomAnchor().constraint(to.bottomAnchor(), -insets.bottom),
    });
}

TEST(TextLayoutTest, MeasuresInTheRenderersFontsAndBreaksLinesAsItDoes) {
    const Font body = Font::preferredFont(TextStyle::body);
    // The renderer's widths of these texts in DejaVu Sans at 17 px are 98.08 and 83.91.
    EXPECT_EQ(measureText("Parameters", body).width, 99);
    EXPECT_EQ(measureText("Not ready", body).width, 84);
    EXPECT_EQ(measureText("Parameters", body).height, 21);
    EXPECT_EQ(lineHeight(Font::preferredFont(TextStyle::footnote)), 16);

    struct Case {
        std::string text;
        CGFloat width;
        int maxLines;
        int lines;
    };
    for (const Case& c : std::vector<Case>{
             {"", 100, 0, 0},
             {"one line", 0, 0, 1},
             {"two\nlines", 0, 0, 2},
             {"a trailing break\n", 0, 0, 1},
             // Only a line feed ends a line, as the browser draws it.
             {"CR LF\r\nends a line", 0, 0, 2},
             {"a lone CR\rstays", 0, 0, 1},
             {"a line\u2028separator", 0, 0, 1},
             {"a paragraph\u2029separator", 0, 0, 1},
             {"a form\ffeed", 0, 0, 1},
             {"a vertical\vtab", 0, 0, 1},
             {"Record HTTP traffic to message history by enabling proxy", 200, 0, 3},
             {"Record HTTP traffic to message history by enabling proxy", 200, 2, 2},
             {"https://www.example.com/a/very/long/path/without/spaces/at/all", 120, 0, 6},
         }) {
        const TextSize size = measureText(c.text, body, c.width, c.maxLines);
        EXPECT_EQ(size.lines, c.lines) << c.text << " at " << c.width;
        EXPECT_EQ(size.height, size.lines * 21) << c.text;
        if (c.width > 0) {
            EXPECT_LE(size.width, c.width) << c.text;
        }
    }
    // Where lines break, in UTF-16 units, for the renderer to break at.
    EXPECT_EQ(measureText("Record HTTP traffic to message history by enabling proxy", body, 200).breaks,
              (std::vector<std::size_t>{23, 42}));
    EXPECT_EQ(measureText("two\nlines", body).breaks, std::vector<std::size_t>{});
    // Carriage returns and form feeds take no room; other controls are drawn as boxes of 0.6 em; ill-formed
    // UTF-8 is one replacement character a byte, as the browser decodes it (F8 once read as U+8000).
    const CGFloat plain = measureText("ab", body).width;
    EXPECT_EQ(measureText("a\rb", body).width, plain);
    EXPECT_EQ(measureText("a\fb", body).width, plain);
    auto& metrics = graphics::TextMetrics::shared();
    for (char32_t control : {U'\x01', U'\v', U'\x1b', U'\x7f', U'\x85'}) EXPECT_EQ(metrics.advance(fontRequest(body), control), 0.6);
    for (char32_t control : {U'\r', U'\f'}) EXPECT_EQ(metrics.advance(fontRequest(body), control), 0);
    EXPECT_EQ(measureText("\xf8\x80\x80", body).width, measureText("\ufffd\ufffd\ufffd", body).width);
    // Spaces at the end of a line hang: they never make it wrap.
    EXPECT_EQ(measureText("Parameters   ", body, 99).lines, 1);
}

TEST(LayoutTest, APaneAboveABarTakesWhatTheBarLeaves) {
    // The message pane: content on top, a hairline, an options bar whose bottom meets the root's at a low
    // priority; the bar is as tall as its buttons and margins, the content takes the rest.
    View root(CGRect::make(0, 0, 400, 600));
    auto content = std::make_shared<View>(), line = std::make_shared<View>(), bar = std::make_shared<View>();
    for (const auto& v : {content, line, bar}) {
        v->translatesAutoresizingMaskIntoConstraints = false;
        root.addSubview(v);
    }
    auto button = std::make_shared<Button>(ButtonType::system);
    ButtonConfiguration configuration = ButtonConfiguration::plain();
    configuration.title = "Text";
    button->configuration = configuration;
    auto title = label("120 bytes");
    button->setContentHuggingPriority(layoutPriorityDefaultHigh, LayoutAxis::horizontal);
    auto stack = std::make_shared<StackView>(std::vector<std::shared_ptr<View>>{button, title});
    stack->translatesAutoresizingMaskIntoConstraints = false;
    bar->addSubview(stack);
    pin(*stack, *bar, {8, 18, 8, 18});
    auto bottom = bar->bottomAnchor().constraint(root.bottomAnchor());
    bottom->priority = layoutPriorityDefaultLow;
    LayoutConstraint::activate({
        content->topAnchor().constraint(root.topAnchor()), content->leadingAnchor().constraint(root.leadingAnchor()),
        content->trailingAnchor().constraint(root.trailingAnchor()), line->topAnchor().constraint(content->bottomAnchor()),
        line->leadingAnchor().constraint(root.leadingAnchor()), line->trailingAnchor().constraint(root.trailingAnchor()),
        line->heightAnchor().constraint(1), bar->topAnchor().constraint(line->bottomAnchor()),
        bar->leadingAnchor().constraint(root.leadingAnchor()), bar->trailingAnchor().constraint(root.trailingAnchor()), bottom,
    });
    root.layoutIfNeeded();

    const CGFloat buttonHeight = button->intrinsicContentSize().height;
    EXPECT_EQ(bar->frame.size.height, buttonHeight + 16);
    EXPECT_EQ(bar->frame.maxY(), 600);
    EXPECT_EQ(content->frame.size.height, 600 - 1 - bar->frame.size.height);
    EXPECT_EQ(stack->frame, CGRect::make(18, 8, 364, buttonHeight));
    // The button hugs its title; the label takes the rest of the row.
    EXPECT_EQ(button->frame.size.width, button->intrinsicContentSize().width);
    EXPECT_EQ(title->frame.minX(), button->frame.maxX());
    EXPECT_EQ(title->frame.maxX(), 364);
}

TEST(LayoutTest, AViewTakenOutLosesTheConstraintsThatTiedItToViewsOutsideIt) {
    // A pane that shows one child at a time takes its child out and puts it back pinned again, as each shown
    // message does: the pins of each showing go with it, so the child never carries more than one set.
    View pane(CGRect::make(0, 0, 300, 200));
    auto sibling = std::make_shared<View>(), child = std::make_shared<View>();
    auto inner = label("body");
    sibling->translatesAutoresizingMaskIntoConstraints = false;
    pane.addSubview(sibling);
    child->addSubview(inner);
    pin(*inner, *child, {4, 4, 4, 4});  // within the child: kept through each showing
    for (int shown = 0; shown < 5; ++shown) {
        if (child->superview()) child->removeFromSuperview();
        child->translatesAutoresizingMaskIntoConstraints = false;
        pane.addSubview(child);
        pin(*child, pane, {10, 0, 0, 0});
        EXPECT_EQ(child->constraints().size(), 4U) << "showing " << shown;
    }
    pane.layoutIfNeeded();
    EXPECT_EQ(child->frame, CGRect::make(0, 10, 300, 190));
    EXPECT_EQ(inner->frame, CGRect::make(4, 4, 292, 182));

    // Held by a view outside (the pane, a sibling), or by the child towards one: all go; the child's own stay.
    LayoutConstraint::activate({pane.heightAnchor().constraint(child->heightAnchor(), 10),
                                sibling->topAnchor().constraint(inner->bottomAnchor()),
                                child->widthAnchor().constraint(sibling->widthAnchor())});
    child->removeFromSuperview();
    EXPECT_TRUE(pane.constraints().empty());
    EXPECT_TRUE(sibling->constraints().empty());
    EXPECT_TRUE(child->constraints().empty());
    EXPECT_EQ(inner->constraints().size(), 4U);
}

TEST(LayoutTest, StacksSpaceAlignAndSkipHiddenViews) {
    StackView stack;
    stack.frame = CGRect::make(0, 0, 300, 100);
    stack.axis = LayoutAxis::horizontal;
    stack.alignment = StackAlignment::center;
    stack.spacing = 10;
    auto a = label("Alpha"), b = label("Beta"), hidden = label("Hidden"), c = label("Gamma");
    hidden->isHidden = true;
    for (const auto& v : {a, b, hidden, c}) stack.addArrangedSubview(v);
    // Beta hugs least: it stretches.
    b->setContentHuggingPriority(200, LayoutAxis::horizontal);
    stack.layoutIfNeeded();
    EXPECT_EQ(a->frame.minX(), 0);
    EXPECT_EQ(a->frame.size.width, a->intrinsicContentSize().width);
    EXPECT_EQ(b->frame.minX(), a->frame.maxX() + 10);
    EXPECT_EQ(c->frame.minX(), b->frame.maxX() + 10);
    EXPECT_EQ(c->frame.maxX(), 300);
    EXPECT_EQ(c->frame.size.width, c->intrinsicContentSize().width);
    // Centred across the axis, at their own heights.
    EXPECT_EQ(a->frame.size.height, 21);
    EXPECT_EQ(a->frame.minY(), 39.5);

    // Filled equally, vertically.
    StackView column;
    column.frame = CGRect::make(0, 0, 100, 210);
    column.axis = LayoutAxis::vertical;
    column.distribution = StackDistribution::fillEqually;
    column.spacing = 5;
    auto x = label("x"), y = label("y");
    column.addArrangedSubview(x);
    column.addArrangedSubview(y);
    column.layoutIfNeeded();
    EXPECT_EQ(x->frame, CGRect::make(0, 0, 100, 102.5));
    EXPECT_EQ(y->frame, CGRect::make(0, 107.5, 100, 102.5));
}

TEST(LayoutTest, TextThatWrapsTakesTheHeightOfItsLinesAtItsWidth) {
    View root(CGRect::make(0, 0, 200, 0));
    auto text = label("Record HTTP traffic to message history by enabling proxy", 0);
    root.addSubview(text);
    LayoutConstraint::activate({text->topAnchor().constraint(root.topAnchor(), 10),
                                text->leadingAnchor().constraint(root.leadingAnchor()),
                                text->trailingAnchor().constraint(root.trailingAnchor()),
                                text->bottomAnchor().constraint(root.bottomAnchor(), -10)});
    const CGSize fitted = layout::fitContent(root, {200, 0}, layoutPriorityRequired, layout::fittingSizeLevel);
    EXPECT_EQ(fitted, (CGSize{200, 10 + 3 * 21 + 10}));
    EXPECT_EQ(text->frame, CGRect::make(0, 10, 200, 63));
}

TEST(LayoutTest, AContradictionBreaksOneConstraintAndSaysSo) {
    clearWarningLog();
    View root(CGRect::make(0, 0, 100, 100));
    auto child = std::make_shared<View>();
    child->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(child);
    LayoutConstraint::activate({child->widthAnchor().constraint(40), child->widthAnchor().constraint(60),
                                child->leadingAnchor().constraint(root.leadingAnchor()),
                                child->topAnchor().constraint(root.topAnchor()), child->heightAnchor().constraint(10)});
    root.layoutIfNeeded();
    EXPECT_TRUE(child->frame.size.width == 40 || child->frame.size.width == 60);
    ASSERT_FALSE(warningLog().empty());
    EXPECT_NE(warningLog().back().find("Unable to simultaneously satisfy constraints"), std::string::npos);
}

TEST(LayoutTest, PassesThatKeepTheirSolverPlaceViewsAsNewSolversDo) {
    // A form: a column of rows (a title that hugs, a value that stretches, a wrapping note) under a wrapping
    // header, in a root resized from wide to narrower than its texts and back. Each width is laid out by the
    // solver the earlier widths kept, then by a new one: the frames are the same.
    View root(CGRect::make(0, 0, 1280, 800));
    auto header = label("Record HTTP traffic to message history by enabling proxy on this device", 0);
    auto column = std::make_shared<StackView>();
    column->axis = LayoutAxis::vertical;
    column->spacing = 8;
    column->translatesAutoresizingMaskIntoConstraints = false;
    root.addSubview(header);
    root.addSubview(column);
    std::vector<std::shared_ptr<View>> views{header, column};
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_shared<StackView>();
        row->spacing = 12;
        row->alignment = StackAlignment::firstBaseline;
        auto title = label("Title " + std::to_string(i)), value = label(std::string(static_cast<std::size_t>(5 + 7 * i), 'v'));
        auto note = label("A note that wraps when the row is narrow, number " + std::to_string(i), 0);
        value->setContentHuggingPriority(200, LayoutAxis::horizontal);
        note->setContentCompressionResistancePriority(700, LayoutAxis::horizontal);
        for (const auto& v : {title, value, note}) row->addArrangedSubview(v);
        column->addArrangedSubview(row);
        views.insert(views.end(), {row, title, value, note});
    }
    LayoutConstraint::activate({
        header->topAnchor().constraint(root.layoutMarginsGuide().topAnchor()),
        header->leadingAnchor().constraint(root.layoutMarginsGuide().leadingAnchor()),
        header->trailingAnchor().constraint(root.layoutMarginsGuide().trailingAnchor()),
        column->topAnchor().constraint(header->bottomAnchor(), 16),
        column->leadingAnchor().constraint(root.layoutMarginsGuide().leadingAnchor()),
        column->trailingAnchor().constraint(root.layoutMarginsGuide().trailingAnchor()),
    });
    auto frames = [&] {
        std::vector<CGRect> result;
        for (const auto& v : views) result.push_back(v->frame);
        return result;
    };
    for (CGFloat width : {1280.0, 1100.0, 900.0, 760.0, 600.0, 420.0, 300.0, 180.0, 760.0, 1280.0, 1279.0}) {
        root.frame = ui::CGRect{root.frame.origin, {width, root.frame.size.height}};
        layout::setSolverReuse(true);
        layout::layOutSubviews(root);
        const auto kept = frames();
        layout::setSolverReuse(false);
        for (const auto& v : views) v->frame = {};
        layout::layOutSubviews(root);
        EXPECT_EQ(frames(), kept) << "at width " << width;
    }
    layout::setSolverReuse(true);
}

TEST(LayoutTest, CellsSizeToTheirTextsAndKeepTheirAccessoriesAtTheEnd) {
    TableViewCell cell(TableViewCellStyle::subtitle, std::nullopt);
    cell.textLabel()->setText("Title");
    cell.detailTextLabel()->setText("Subtitle");
    cell.imageView()->image = Image::systemName("circle");
    auto toggle = std::make_shared<Switch>();
    cell.setAccessoryView(toggle);
    const CGFloat height = cell.fittingHeight(320);
    EXPECT_EQ(height, 11 + 21 + 2 + 18 + 11);
    cell.frame = CGRect::make(0, 0, 320, height);
    cell.layoutSubviews();
    EXPECT_EQ(toggle->frame, CGRect::make(320 - 16 - 51, std::round((height - 31) / 2), 51, 31));
    EXPECT_EQ(cell.contentView().frame.maxX(), toggle->frame.minX() - 8);
    EXPECT_EQ(cell.imageView()->frame.minX(), 16);
    EXPECT_EQ(cell.textLabel()->frame.minX(), 16 + 21 + 16);
    EXPECT_EQ(cell.detailTextLabel()->frame.minY(), cell.textLabel()->frame.maxY() + 2);
}


// A view that places its subviews itself, counting its layouts.
class Counting : public View {
public:
    bool laysOutSubviewsItself() const override { return true; }
    void layoutSubviews() override {
        layouts += 1;
        for (const auto& subview : subviews()) subview->frame = CGRect::make(0, 0, frame.size.width, 20);
        for (const auto& subview : subviews()) subview->layoutIfNeeded();
    }
    int layouts = 0;
};

// Layout goes only where a change asked for it: a label's new text lays out its pane and the panes above it,
// not its neighbour; a pass with nothing changed lays out nothing; setNeedsLayout asks without a change, and a
// whole walk lays out everything.
TEST(LayoutTest, LayoutRunsOnlyWhereAChangeAskedForIt) {
    auto root = std::make_shared<Counting>();
    root->frame = CGRect::make(0, 0, 200, 100);
    auto left = std::make_shared<Counting>(), right = std::make_shared<Counting>();
    root->addSubview(left);
    root->addSubview(right);
    auto text = std::make_shared<Label>();
    left->addSubview(text);
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1);
    EXPECT_EQ(left->layouts, 1);
    EXPECT_EQ(right->layouts, 1);

    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 1) << "nothing changed";

    text->setText("Changed");
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, 2);
    EXPECT_EQ(left->layouts, 2);
    EXPECT_EQ(right->layouts, 1) << "the neighbour changed nothing";

    right->setNeedsLayout();
    root->layoutIfNeeded();
    EXPECT_EQ(right->layouts, 2);
    EXPECT_EQ(left->layouts, 2);

    {
        View::LayoutEverything everything;
        root->layoutIfNeeded();
    }
    EXPECT_EQ(left->layouts, 3);
    EXPECT_EQ(right->layouts, 3);
}

}  // namespace
}  // namespace ui
