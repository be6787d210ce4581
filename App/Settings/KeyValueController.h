#pragma once
// Two list editors of key-value pairs, both through a two-field prompt that takes any text:
// `KeyValueController` (host resolutions) is always in editing mode, a tap edits a pair, the editing controls add
// and delete, and pairs move by dragging when `allowMove` is set; `EnabledKeyValueController` switches a pair
// by a tap and deletes it by a swipe. Neither sorts. The owner gets the whole list through `updating`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/Settings/ListEditorController.h"

namespace tarn {

class KeyValueController : public ListEditorController {
public:
    // The screen neither shows nor changes `isEnabled`: a new pair is enabled, an edited one keeps its flag.
    struct Item {
        std::string key;
        std::string value;
        bool isEnabled = true;
        friend bool operator==(const Item&, const Item&) = default;
    };

    KeyValueController(std::string itemName, std::string itemNamePlural, std::string addTitle, std::string editTitle,
                       std::string keyPlaceholder, std::string valuePlaceholder, std::vector<Item> items,
                       std::optional<std::string> header, std::optional<std::string> footer, bool allowMove);
    ~KeyValueController() override;
    std::string kind() const override { return "KeyValueController"; }

    const std::string addTitle;
    const std::string editTitle;
    const std::string keyPlaceholder;
    const std::string valuePlaceholder;
    const std::optional<std::string> header;
    const std::optional<std::string> footer;
    std::vector<Item> items;
    bool allowMove;
    std::function<void(const std::vector<Item>&)> updating;
    const std::string defaultCell = "default";
    const std::string detailCell = "detail";

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(items.size()) + 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int) override { return header; }
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int) override { return footer; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath&) override;
    bool canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) override { return allowMove && isPair(indexPath); }
    void moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    ui::IndexPath targetIndexPathForMoveFromRowAt(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& proposed) {
        return moveTarget(table, from, proposed);
    }

protected:
    void add() override;

private:
    bool isPair(const ui::IndexPath& indexPath) const {
        return indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < items.size();
    }
    void edit(std::size_t index);
    void changed();
};

class EnabledKeyValueController : public ListEditorController {
public:
    using Item = KeyValueController::Item;

    EnabledKeyValueController(std::string itemName, std::string itemNamePlural, std::string keyPlaceholder,
                              std::string valuePlaceholder, std::vector<Item> items);
    ~EnabledKeyValueController() override;
    std::string kind() const override { return "EnabledKeyValueController"; }

    const std::string keyPlaceholder;
    const std::string valuePlaceholder;
    std::vector<Item> items;
    std::function<void(const std::vector<Item>&)> updating;
    const std::string defaultCell = "default";
    const std::string detailCell = "detail";

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(items.size()) + 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int) override { return toggleFooter; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(ui::TableView&,
                                                                                           const ui::IndexPath&) override;

protected:
    void add() override;

private:
    void changed();
};

}  // namespace tarn
