#pragma once
// The regular-width sidebar of an open document: a list in the sidebar appearance with two collapsible
// sections, Tools and Editors (one row per request editor). Each section's header is its row 0. It reports
// selections, the rename and delete swipes of editor rows and history entries dropped on it through four
// callbacks, which its owner sets, and knows nothing of what they cause.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Requests/Editor.h"
#include "App/Views/Tool.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/UI/CollectionView.h"

namespace tarn {

class Sidebar : public ui::CollectionViewController, public ui::CollectionViewDropDelegate {
public:
    enum class Section { tools, editors };

    struct Model {
        std::int64_t id = 0;
        std::string title;
        std::string symbol;
        friend bool operator==(const Model&, const Model&) = default;
    };

    // A section's header, a tool row or an editor row.
    struct Item {
        std::variant<Section, Tool, Model> value;
        static Item header(Section section) { return {section}; }
        static Item tool(Tool tool) { return {tool}; }
        static Item editor(Model model) { return {std::move(model)}; }
        const Section* headerSection() const { return std::get_if<Section>(&value); }
        const Tool* toolKind() const { return std::get_if<Tool>(&value); }
        const Model* editorModel() const { return std::get_if<Model>(&value); }
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct ItemHash {
        std::size_t operator()(const Item& item) const;
    };

    Sidebar();
    ~Sidebar() override;
    std::string kind() const override { return "Sidebar"; }
    void loadView() override;

    std::function<void(std::optional<Item>)> selecting;
    std::function<void(const Item&)> renaming;
    std::function<void(const Item&)> deleting;
    std::function<void(foundation::UUID)> droppingID;

    // Rebuilds both sections (expanded); when the selected row went away, selects what now stands at its place
    // and reports it, or reports no item when the list has become shorter.
    void update(const std::vector<Tool>& tools, const std::vector<Editor>& editors, bool animated);
    std::optional<Item> selectedItem();
    // Selects the item's row and reports it as a tap would; nothing for an item not in the list.
    void select(const Item& item);

    // CollectionViewDelegate: headers can be neither selected nor focused.
    bool shouldSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override { return indexPath.row > 0; }
    bool canFocusItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override { return indexPath.row > 0; }
    void didSelectItemAt(ui::CollectionView&, const ui::IndexPath& indexPath) override;

    // CollectionViewDropDelegate: a history row's drag carries the 16 bytes of its entry's UUID.
    bool canHandleDrop(ui::CollectionView&, const std::vector<std::uint8_t>&) override { return true; }
    ui::DropProposal dropSessionDidUpdate(ui::CollectionView&, std::optional<ui::IndexPath> destination) override;
    void performDrop(ui::CollectionView&, std::optional<ui::IndexPath> destination,
                     const std::vector<std::uint8_t>& payload) override;

private:
    using DataSource = ui::CollectionViewDiffableDataSource<Section, Item, ItemHash>;
    DataSource& dataSource();
    std::optional<ui::SwipeActionsConfiguration> swipeActions(const ui::IndexPath& indexPath, bool leading);

    std::shared_ptr<DataSource> dataSource_;
    ui::CellRegistration<ui::CollectionViewListCell, Item> headerRegistration_;
    ui::CellRegistration<ui::CollectionViewListCell, Item> rowRegistration_;
};

}  // namespace tarn
