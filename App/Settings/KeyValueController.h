#pragma once
// Two list editors of key-value pairs, both through a two-field prompt that takes any text and neither sorts:
// `KeyValueController` (host resolutions) is always in editing mode, a tap edits a pair, the editing controls
// add and delete, and pairs move by dragging when `allowMove` is set; `EnabledKeyValueController` switches a
// pair by a tap and deletes it by a swipe. The owner gets the whole list through `updating`.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/Settings/ListEditorController.h"

namespace tarn {

// What both key-value editors hold: the pairs, the prompt's placeholders and the report of changes.
class KeyValueListController : public ListEditorController {
public:
    struct Item {
        std::string key;
        std::string value;
        bool isEnabled = true;
        friend bool operator==(const Item&, const Item&) = default;
    };

    const std::string keyPlaceholder;
    const std::string valuePlaceholder;
    std::vector<Item> items;
    std::function<void(const std::vector<Item>&)> updating;
    const std::string defaultCell = "default";
    const std::string detailCell = "detail";

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(items.size()) + 1; }

protected:
    KeyValueListController(std::string itemName, std::string itemNamePlural, std::string keyPlaceholder,
                           std::string valuePlaceholder, std::vector<Item> items);
    std::size_t itemCount() const override { return items.size(); }
    void removeItem(std::size_t index) override { items.erase(items.begin() + static_cast<std::ptrdiff_t>(index)); }
    void changed() override;

    // The two-field prompt; "OK" appends an enabled pair of its texts, shows its row and reports the list.
    void promptForPair(std::string title);
    // A pair's row: the key, and the value as the detail text.
    std::shared_ptr<ui::TableViewCell> pairCell(ui::TableView& table, const ui::IndexPath& indexPath);
};

class KeyValueController : public KeyValueListController {
public:
    // The screen neither shows nor changes `isEnabled`: a new pair is enabled, an edited one keeps its flag.
    KeyValueController(std::string itemName, std::string itemNamePlural, std::string addTitle, std::string editTitle,
                       std::string keyPlaceholder, std::string valuePlaceholder, std::vector<Item> items,
                       std::optional<std::string> header, std::optional<std::string> footer, bool allowMove);
    ~KeyValueController() override;
    std::string kind() const override { return "KeyValueController"; }

    const std::string addTitle;
    const std::string editTitle;
    const std::optional<std::string> header;
    const std::optional<std::string> footer;
    bool allowMove;

    void viewDidLoad() override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int) override { return header; }
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int) override { return footer; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

protected:
    void add() override { promptForPair(addTitle); }
    void moveItem(std::size_t from, std::size_t to) override { moveElement(items, from, to); }
    bool allowsMove() const override { return allowMove; }
};

class EnabledKeyValueController : public KeyValueListController {
public:
    EnabledKeyValueController(std::string itemName, std::string itemNamePlural, std::string keyPlaceholder,
                              std::string valuePlaceholder, std::vector<Item> items);
    ~EnabledKeyValueController() override;
    std::string kind() const override { return "EnabledKeyValueController"; }

    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int) override { return toggleFooter; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(
        ui::TableView&, const ui::IndexPath& indexPath) override {
        return deleteSwipe(indexPath);
    }

protected:
    void add() override { promptForPair(addPromptTitle()); }
};

}  // namespace tarn
