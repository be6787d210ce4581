#include "App/Views/SharedCells.h"

#include <gtest/gtest.h>

#include "Platform/UI/Interaction.h"
#include "Platform/UI/WindowFixture.h"

namespace {

using ui::TableViewCellStyle;

class SharedCellsTest : public WindowFixture {
protected:
    template <class Cell>
    std::shared_ptr<Cell> make(TableViewCellStyle style = TableViewCellStyle::standard) {
        auto cell = std::make_shared<Cell>(style, "cell");
        cell->frame = ui::CGRect::make(0, 0, 400, 44);
        window->addSubview(cell);
        return cell;
    }
};

TEST_F(SharedCellsTest, TextFieldCellReportsEveryEditingEventAndReturnEndsEditing) {
    auto cell = make<tarn::TextFieldCell>();
    std::vector<std::string> calls;
    cell->updating = [&](auto text) { calls.push_back("updating " + text.value_or("-")); };
    cell->beginningEditing = [&](auto text) { calls.push_back("beginning " + text.value_or("-")); };
    cell->endingEditing = [&](auto text) { calls.push_back("ending " + text.value_or("-")); };
    cell->textField->setText("host");

    EXPECT_TRUE(cell->becomeFirstResponder());
    EXPECT_TRUE(cell->resignFirstResponder());
    EXPECT_EQ(calls, (std::vector<std::string>{"updating host", "beginning host", "updating host", "ending host"}))
        << "editing without typing still reports the unchanged text";

    calls.clear();
    EXPECT_EQ(cell->textField->returnKeyType, ui::ReturnKeyType::done);
    ui::userType(*cell->textField, "s");
    EXPECT_TRUE(window->pressKey(ui::KeyInput::enter));
    EXPECT_FALSE(cell->textField->isEditing());
    EXPECT_EQ(calls.back(), "updating hosts");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "ending hosts"), calls.end());
}

TEST_F(SharedCellsTest, StepperCellShowsAndReportsItsValue) {
    auto cell = make<tarn::StepperCell>();
    std::vector<int> changes;
    cell->changing = [&](int value) { changes.push_back(value); };
    cell->configure(5, 1, 10);
    EXPECT_EQ(cell->detailTextLabel()->text(), "5");
    cell->stepper->userIncrement();
    EXPECT_EQ(cell->detailTextLabel()->text(), "6");
    for (int i = 0; i < 10; ++i) cell->stepper->userIncrement();
    EXPECT_EQ(changes, (std::vector<int>{6, 7, 8, 9, 10})) << "the maximum holds";
    EXPECT_EQ(cell->style(), TableViewCellStyle::value1);
}

TEST_F(SharedCellsTest, SelectionCellMarksItsState) {
    auto cell = make<tarn::SelectionCell>();
    cell->setChecked(true);
    EXPECT_EQ(cell->imageView()->image->name(), "checkmark.circle.fill");
    EXPECT_EQ(cell->imageView()->tintColor, ui::Color::link());
    cell->setChecked(false);
    EXPECT_EQ(cell->imageView()->image->name(), "circle");
    EXPECT_TRUE(cell->imageView()->image->configuration().multicolor);
    EXPECT_EQ(cell->imageView()->tintColor, ui::Color::tertiaryLabel());
}

TEST_F(SharedCellsTest, MenuCellReportsEveryChoiceAndMarksIt) {
    auto cell = make<tarn::MenuCell>();
    const std::vector<std::string> options{"Request", "Response", "Both"};
    std::vector<int> chosen;
    cell->selecting = [&](int index) { chosen.push_back(index); };
    std::vector<std::shared_ptr<ui::MenuElement>> actions;
    ui::Weak<tarn::MenuCell> weakCell(cell.get());
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto action = ui::Action::make(options[i], std::nullopt, [weakCell, i, options](ui::Action&) {
            if (auto* c = weakCell.get()) c->select(static_cast<int>(i), options);
        });
        if (i == 1) action->state = ui::MenuElementState::on;
        actions.push_back(action);
    }
    cell->button->setTitle("Response", ui::ControlState::normal);
    cell->button->menu = ui::Menu::make("", actions);

    auto menu = cell->button->userTap();
    ASSERT_TRUE(menu) << "the menu is the button's primary action";
    EXPECT_TRUE(ui::chooseMenuPath(*menu, {"Response"}));
    EXPECT_TRUE(ui::chooseMenuPath(*cell->button->userTap(), {"Both"}));
    EXPECT_EQ(chosen, (std::vector<int>{1, 2})) << "choosing the current option still reports it";
    EXPECT_EQ(cell->button->currentTitle(), "Both");
    auto entries = ui::menuEntries(*cell->button->menu.get());
    EXPECT_EQ(entries[2].state, ui::MenuElementState::on);
    EXPECT_EQ(entries[1].state, ui::MenuElementState::off);
}

TEST_F(SharedCellsTest, TextViewCellKeepsItsEditorAtTwoHundredPoints) {
    auto cell = make<tarn::TextViewCell>();
    std::vector<std::string> changes;
    cell->updating = [&](auto text) { changes.push_back(text.value_or("")); };
    ui::userType(*cell->textView, "GET / HTTP/1.1\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
    cell->layoutSubviews();
    EXPECT_EQ(cell->textView->frame.size.height, 200);
    EXPECT_EQ(changes.size(), 29u) << "one report per typed character";
    EXPECT_EQ(cell->layer.borderWidth, 1);

    cell->inputAccessory->button().userTap();
    EXPECT_FALSE(cell->textView->isFirstResponder()) << "the accessory hides the keyboard";
}

TEST_F(SharedCellsTest, LabelCellsTruncateToOneLineUntilTheScreenSaysOtherwise) {
    auto multiline = make<tarn::MultilineCell>();
    EXPECT_EQ(multiline->leadingLabel->numberOfLines, 1);
    EXPECT_EQ(multiline->trailingLabel->numberOfLines, 1);
    EXPECT_EQ(multiline->trailingLabel->textAlignment, ui::TextAlignment::right);

    auto symbolLabels = make<tarn::SymbolLabelsCell>();
    symbolLabels->leadingTopLabel->setText("Connection opened");
    symbolLabels->trailingBottomLabel->setText("12:00:01");
    EXPECT_EQ(ui::visibleTexts(*symbolLabels), (std::vector<std::string>{"Connection opened", "12:00:01"}));
}

}  // namespace
