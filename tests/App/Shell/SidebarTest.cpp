// The sidebar alone: what an update reports, selecting by item, and collapsing sections.
#include "App/Shell/Sidebar.h"

#include <gtest/gtest.h>

#include "Platform/UI/WindowFixture.h"

namespace tarn {
namespace {

Editor editor(std::int64_t id, std::string title) {
    Editor made;
    made.id = id;
    made.title = std::move(title);
    return made;
}

class SidebarTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        show(sidebar);
        sidebar->selecting = [this](const std::optional<Sidebar::Item>& item) { reports.push_back(item); };
        sidebar->update({Tool::history, Tool::websocket}, {editor(1, "a"), editor(2, "b")}, false);
    }
    std::size_t rows(int section) { return sidebar->collectionView().itemTexts(section).size(); }

    std::shared_ptr<Sidebar> sidebar = std::make_shared<Sidebar>();
    std::vector<std::optional<Sidebar::Item>> reports;
};

TEST_F(SidebarTest, AnUpdateThatKeepsTheSelectedRowReportsNothing) {
    sidebar->select(Sidebar::Item::editor({2, "b", "square.and.pencil"}));
    ASSERT_EQ(reports.size(), 1u);
    sidebar->update({Tool::history, Tool::websocket}, {editor(0, "first"), editor(1, "a"), editor(2, "b")}, true);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(sidebar->selectedItem(), Sidebar::Item::editor({2, "b", "square.and.pencil"})) << "moved with its row";

    sidebar->select(Sidebar::Item::editor({9, "gone", "square.and.pencil"}));
    EXPECT_EQ(reports.size(), 1u) << "an item not in the list is ignored";
    sidebar->select(Sidebar::Item::header(Sidebar::Section::tools));
    EXPECT_EQ(reports.back(), Sidebar::Item::header(Sidebar::Section::tools)) << "only a tap cannot select a header";
}

TEST_F(SidebarTest, ACollapsedSectionStaysCollapsedUntilTheNextRebuild) {
    ASSERT_EQ(rows(1), 3u);
    sidebar->collectionView().userTapOutlineDisclosure({1, 0});
    EXPECT_EQ(rows(1), 1u);
    sidebar->update({Tool::history, Tool::websocket}, {editor(1, "a")}, false);
    EXPECT_EQ(rows(1), 2u);
    EXPECT_EQ(toolFromRawValue(7), std::nullopt);
    EXPECT_EQ(toolFromRawValue(1), Tool::websocket);
}

}  // namespace
}  // namespace tarn
