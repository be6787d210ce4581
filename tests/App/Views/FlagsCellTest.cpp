#include "App/Views/FlagsCell.h"

#include <gtest/gtest.h>

#include "Platform/UI/Interaction.h"

namespace {

using tarn::Flag;

// The circles as a row of letters: F filled, o empty.
std::string circles(const tarn::FlagsCell& cell) {
    std::string row;
    for (const auto& button : cell.buttons) row += button->currentImage()->name() == "circle.fill" ? 'F' : 'o';
    return row;
}

struct FlagsCellTest : ::testing::Test {
    void SetUp() override {
        cell.updating = [this](const std::set<Flag>& flags) { reports.push_back(flags); };
    }
    void tap(Flag flag) { cell.buttons[static_cast<std::size_t>(flag)]->userTap(); }
    tarn::FlagsCell cell{ui::TableViewCellStyle::standard, "flags"};
    std::vector<std::set<Flag>> reports;
};

TEST_F(FlagsCellTest, ShowsSixNamedCirclesInFlagOrder) {
    EXPECT_EQ(ui::visibleTexts(cell), (std::vector<std::string>{"Orange", "Red", "Purple", "Blue", "Yellow", "Green"}));
    EXPECT_EQ(cell.buttons[3]->tag, 3);
    EXPECT_EQ(cell.buttons[3]->tintColor, ui::Color::systemBlue());
    EXPECT_EQ(circles(cell), "oooooo");
}

TEST_F(FlagsCellTest, SingleSelectionKeepsAtMostOneFlag) {
    cell.configure({Flag::orange}, false);
    tap(Flag::blue);
    EXPECT_EQ(cell.flags, (std::set<Flag>{Flag::blue}));
    EXPECT_EQ(circles(cell), "oooFoo");
    tap(Flag::blue);
    EXPECT_EQ(circles(cell), "oooooo");
    EXPECT_EQ(reports, (std::vector<std::set<Flag>>{{Flag::blue}, {}})) << "emptying the set is reported too";
}

TEST_F(FlagsCellTest, MultipleSelectionTogglesEachFlag) {
    cell.configure({Flag::orange}, true);
    tap(Flag::blue);
    EXPECT_EQ(cell.flags, (std::set<Flag>{Flag::orange, Flag::blue}));
    tap(Flag::orange);
    EXPECT_EQ(cell.flags, (std::set<Flag>{Flag::blue}));
    EXPECT_EQ(circles(cell), "oooFoo");
}

TEST_F(FlagsCellTest, TwoConfiguredFlagsUnderSingleSelectionShowUntilTheFirstTap) {
    cell.configure({Flag::red, Flag::green}, false);
    EXPECT_EQ(circles(cell), "oFoooF");
    tap(Flag::red);
    EXPECT_TRUE(cell.flags.empty()) << "red was chosen, so the tap removed it and nothing is left";
    EXPECT_EQ(circles(cell), "oooooo");
}

}  // namespace
