#include "App/Views/StackController.h"

#include <gtest/gtest.h>

#include "App/Views/SharedViews.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using tarn::StackController;
using Size = StackController::StackItem::Size;

class StackControllerTest : public WindowFixture {
protected:
    std::shared_ptr<StackController> stack(std::vector<Size> sizes, ui::LayoutAxis axis, bool adjusts) {
        std::vector<StackController::StackItem> items;
        for (Size size : sizes) {
            panes.push_back(std::make_shared<ui::View>());
            items.push_back({panes.back(), size});
        }
        return show(std::make_shared<StackController>(items, axis, adjusts));
    }
    std::vector<tarn::SeparatorView*> separators(StackController& controller) {
        std::vector<tarn::SeparatorView*> result;
        for (const auto& subview : controller.view().subviews()) {
            if (auto* separator = dynamic_cast<tarn::SeparatorView*>(subview.get())) result.push_back(separator);
        }
        return result;
    }
    std::vector<std::shared_ptr<ui::View>> panes;
};

TEST_F(StackControllerTest, SeparatorsLieAlongTheLeadingEdgeOfEveryPaneButTheFirst) {
    auto single = stack({Size::none()}, ui::LayoutAxis::vertical, false);
    EXPECT_TRUE(separators(*single).empty());

    panes.clear();
    auto two = stack({Size::constant(200), Size::none()}, ui::LayoutAxis::vertical, false);
    auto lines = separators(*two);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->axis, ui::LayoutAxis::vertical);
    EXPECT_EQ(lines[0]->backgroundColor, ui::Color::separator());
    EXPECT_EQ(lines[0]->frame, ui::CGRect::make(0, 200, 1024, 0.5)) << "one device pixel along the second pane's top";
    EXPECT_EQ(panes[1]->frame, ui::CGRect::make(0, 200, 1024, 568));
}

TEST_F(StackControllerTest, AdjustingToTheSizeRebuildsOneSetOfSeparatorsForTheNewAxis) {
    auto controller = stack({Size::fraction(0.5), Size::none()}, ui::LayoutAxis::vertical, true);
    EXPECT_EQ(controller->stackView->axis, ui::LayoutAxis::horizontal) << "landscape at appearance";

    window->resize({768, 1024});
    EXPECT_EQ(controller->stackView->axis, ui::LayoutAxis::vertical);
    auto lines = separators(*controller);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->frame, ui::CGRect::make(0, 512, 768, 0.5)) << "a horizontal line";

    window->resize({1024, 768});
    lines = separators(*controller);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->frame, ui::CGRect::make(512, 0, 0.5, 768)) << "a vertical line";
    EXPECT_EQ(controller->separators.size(), 1u);
    EXPECT_EQ(panes[0]->constraints().size(), 1u) << "re-installing replaced the length constraint";
    EXPECT_EQ(controller->constraints.size(), 1u);

    window->resize({600, 600});
    EXPECT_EQ(controller->stackView->axis, ui::LayoutAxis::vertical) << "a square stacks vertically";
}

TEST_F(StackControllerTest, AFractionIsOfTheSafeAreaAlongTheAxis) {
    auto controller = stack({Size::fraction(0.5), Size::none()}, ui::LayoutAxis::horizontal, false);
    for (double width : {1024.0, 700.0, 333.0}) {
        window->resize({width, 768});
        EXPECT_DOUBLE_EQ(panes[0]->frame.size.width, width / 2);
        EXPECT_DOUBLE_EQ(panes[1]->frame.size.width, width / 2);
    }

    panes.clear();
    auto vertical = stack({Size::fraction(0.5), Size::none()}, ui::LayoutAxis::vertical, false);
    vertical->view().setSafeAreaInsets({100, 0, 0, 0});
    window->layoutSubviews();
    EXPECT_DOUBLE_EQ(panes[0]->frame.size.height, 334) << "half of the 668-point safe area";
    EXPECT_DOUBLE_EQ(panes[1]->frame.minY(), 334);
}

TEST_F(StackControllerTest, HiddenPanesLeaveTheirSpaceAndStayHiddenAcrossAdjustments) {
    auto controller = stack({Size::none(), Size::fraction(0.4)}, ui::LayoutAxis::vertical, true);
    panes[1]->isHidden = true;
    window->resize({768, 1024});
    EXPECT_TRUE(panes[1]->isHidden);
    EXPECT_EQ(panes[0]->frame.size.height, 1024);
}

}  // namespace
