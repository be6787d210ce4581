#pragma once
// A list of named switches (content types, hosts): a tap switches an item, a swipe deletes it, "Add" appends one
// through a prompt and sorts the list by name, and "Restore All Defaults" (when the screen has defaults) puts
// the default list back. The owner gets the whole list through `updating` after every change.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Rules/EnabledItem.h"
#include "App/Settings/ListEditorController.h"

namespace tarn {

// Stable, by name in the order a file browser uses (letter case ignored, digit runs by their value).
void sortByName(std::vector<EnabledItem>& items);
// The first item of exactly that name.
std::optional<std::size_t> firstIndexOfName(const std::vector<EnabledItem>& items, std::string_view name);

class EnabledItemsController : public ListEditorController {
public:
    EnabledItemsController(std::string itemName, std::string itemNamePlural, std::string itemPlaceholder,
                           std::vector<EnabledItem> items, std::optional<std::vector<EnabledItem>> defaults);
    ~EnabledItemsController() override;
    std::string kind() const override { return "EnabledItemsController"; }

    const std::string itemPlaceholder;
    std::vector<EnabledItem> items;
    const std::optional<std::vector<EnabledItem>> defaults;
    std::function<void(const std::vector<EnabledItem>&)> updating;
    const std::string defaultCell = "cell";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return defaults ? 2 : 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(
        ui::TableView&, const ui::IndexPath& indexPath) override {
        return deleteSwipe(indexPath);
    }

    // What "OK" of the add prompt does with its text: refuses a name already there, else adds it and sorts.
    void addItem(const std::string& name);

protected:
    void add() override;
    std::size_t itemCount() const override { return items.size(); }
    void removeItem(std::size_t index) override { items.erase(items.begin() + static_cast<std::ptrdiff_t>(index)); }
    void changed() override;
};

}  // namespace tarn
