#include "Platform/UI/CollectionView.h"

#include <gtest/gtest.h>

#include "Platform/UI/WindowFixture.h"

namespace {

using ui::IndexPath;

// A sidebar-like list: a header row per section with its rows under it.
class ListController : public ui::CollectionViewController {
public:
    using DataSource = ui::CollectionViewDiffableDataSource<std::string, std::string>;

    void viewDidLoad() override {
        collectionView().listConfiguration.appearance = ui::ListConfiguration::Appearance::sidebar;
        collectionView().listConfiguration.trailingSwipeActionsConfigurationProvider =
            [this](const IndexPath& ip) -> std::optional<ui::SwipeActionsConfiguration> {
            if (ip.row == 0) return ui::SwipeActionsConfiguration{};
            return ui::SwipeActionsConfiguration{{ui::ContextualAction::make(
                ui::ContextualActionStyle::destructive, "Delete", [this, ip](auto&, auto&, auto completion) {
                    deleted.push_back(*dataSource->itemIdentifierFor(ip));
                    completion(true);
                })}};
        };
        dataSource = std::make_shared<DataSource>(collectionView(), [this](ui::CollectionView& view, const IndexPath& ip,
                                                                          const std::string& item) {
            return view.dequeueConfiguredReusableCell(ip.row == 0 ? header : row, ip, item);
        });
    }

    void update(const std::string& section, std::vector<std::string> rows) {
        ui::SectionSnapshot<std::string> snapshot;
        snapshot.append({section});
        snapshot.append(rows, section);
        snapshot.expand({section});
        dataSource->apply(snapshot, section);
    }

    bool shouldSelectItemAt(ui::CollectionView&, const IndexPath& ip) override { return ip.row > 0; }
    void didSelectItemAt(ui::CollectionView&, const IndexPath& ip) override {
        selected.push_back(*dataSource->itemIdentifierFor(ip));
    }

    std::vector<std::string> texts(int section) {
        std::vector<std::string> result;
        for (const auto& row : collectionView().itemTexts(section)) result.push_back(ui::joinTexts(row));
        return result;
    }

    ui::CellRegistration<ui::CollectionViewListCell, std::string> header{
        [](ui::CollectionViewListCell& cell, const IndexPath&, const std::string& item) {
            auto content = ui::ListContentConfiguration::sidebarHeader();
            content.text = item;
            cell.contentConfiguration = content;
            cell.accessories = {ui::CellAccessory::outlineDisclosure()};
        }};
    ui::CellRegistration<ui::CollectionViewListCell, std::string> row{
        [](ui::CollectionViewListCell& cell, const IndexPath&, const std::string& item) {
            auto content = ui::ListContentConfiguration::sidebarCell();
            content.text = item;
            cell.contentConfiguration = content;
        }};
    std::shared_ptr<DataSource> dataSource;
    std::vector<std::string> selected, deleted;
};

class CollectionViewTest : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        list = show(std::make_shared<ListController>());
        list->update("Tools", {"History", "Sockets"});
        list->update("Editors", {"Login", "Search"});
    }
    std::shared_ptr<ListController> list;
};

TEST_F(CollectionViewTest, HeadersCollapseAndExpandTheirRows) {
    EXPECT_EQ(list->texts(1), (std::vector<std::string>{"Editors", "Login", "Search"}));
    auto* header = dynamic_cast<ui::CollectionViewListCell*>(list->collectionView().cellForItemAt({1, 0}));
    EXPECT_EQ(header->isExpanded, true);
    EXPECT_EQ(dynamic_cast<ui::CollectionViewListCell*>(list->collectionView().cellForItemAt({1, 1}))->indentationLevel, 1);

    list->collectionView().userTapOutlineDisclosure({1, 0});
    EXPECT_EQ(list->texts(1), (std::vector<std::string>{"Editors"}));
    list->collectionView().userTapOutlineDisclosure({1, 0});
    EXPECT_EQ(list->texts(1).size(), 3u);
}

TEST_F(CollectionViewTest, SelectionSurvivesUpdatesThatKeepTheItem) {
    ui::CollectionView& view = list->collectionView();
    EXPECT_FALSE(view.userTapItem({0, 0})) << "headers refuse selection";
    EXPECT_TRUE(view.userTapItem({1, 2}));
    EXPECT_EQ(list->selected, (std::vector<std::string>{"Search"}));

    list->update("Editors", {"Search", "Upload"});
    EXPECT_EQ(view.indexPathsForSelectedItems(), (std::vector<IndexPath>{{1, 1}}));
    list->update("Editors", {"Upload"});
    EXPECT_TRUE(view.indexPathsForSelectedItems().empty());
}

TEST_F(CollectionViewTest, SwipeActionsComeFromTheListConfiguration) {
    ui::CollectionView& view = list->collectionView();
    EXPECT_TRUE(view.userSwipeItem({1, 0}, false)->actions.empty());
    EXPECT_EQ(view.userPerformSwipeAction({1, 1}, false, "Delete"), true);
    EXPECT_EQ(list->deleted, (std::vector<std::string>{"Login"}));
}

TEST_F(CollectionViewTest, DropsFollowTheDelegatesProposal) {
    struct Drops : ui::View, ui::CollectionViewDropDelegate {
        std::vector<std::uint8_t> dropped;
        ui::DropProposal dropSessionDidUpdate(ui::CollectionView&, std::optional<IndexPath> destination) override {
            const bool onEditor = !destination || (destination->section == 1 && destination->row > 0);
            return {onEditor ? ui::DropProposal::Operation::copy : ui::DropProposal::Operation::forbidden};
        }
        void performDrop(ui::CollectionView&, std::optional<IndexPath>, const std::vector<std::uint8_t>& payload) override {
            dropped = payload;
        }
    };
    auto drops = std::make_shared<Drops>();
    ui::CollectionView& view = list->collectionView();
    view.dropDelegate = drops.get();
    EXPECT_EQ(view.userDragOver(IndexPath{0, 1}, {7}).operation, ui::DropProposal::Operation::forbidden);
    EXPECT_FALSE(view.userDrop(IndexPath{0, 1}, {7}));
    EXPECT_TRUE(view.userDrop(std::nullopt, {7}));
    EXPECT_EQ(drops->dropped, (std::vector<std::uint8_t>{7}));
}

}  // namespace
