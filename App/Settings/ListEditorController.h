#pragma once
// What the generic list editors share: the title (the plural item name), the Add bar button (`add:`), Close
// and Escape (`done:`, which closes the whole presentation), the rows' looks, and the editing of section 0,
// whose items are followed by an Add row: delete (by the editing control or a swipe), insert (the Add row's
// control), and moves that stay among the items. Each editor works on its own copy of the list and reports
// the whole list through `updating` after every change.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/UI/TableView.h"

namespace tarn {

class ListEditorController : public ui::TableViewController {
public:
    const std::string itemName;
    const std::string itemNamePlural;

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath&) override;
    bool canMoveRowAt(ui::TableView&, const ui::IndexPath& indexPath) override { return allowsMove() && isItem(indexPath); }
    void moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
    // Where a dragged item lands: never on or below the Add row, never in another section.
    ui::IndexPath targetIndexPathForMoveFromRowAt(ui::TableView& table, const ui::IndexPath& from,
                                                  const ui::IndexPath& proposed) override;

protected:
    ListEditorController(std::string itemName, std::string itemNamePlural, ui::TableViewStyle style);

    // Opens the add prompt.
    virtual void add() = 0;
    // The list, for the editing the base does.
    virtual std::size_t itemCount() const = 0;
    virtual void removeItem(std::size_t index) = 0;
    virtual void moveItem(std::size_t, std::size_t) {}
    virtual bool allowsMove() const { return false; }
    // Calls `updating` with the whole list.
    virtual void changed() = 0;
    bool isItem(const ui::IndexPath& indexPath) const {
        return indexPath.section == 0 && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < itemCount();
    }

    // Removes the item of a row, deletes the row and reports the list.
    void deleteItem(const ui::IndexPath& indexPath);
    // An item row's trailing swipe: one destructive "Delete"; other rows have none.
    std::optional<ui::SwipeActionsConfiguration> deleteSwipe(const ui::IndexPath& indexPath);
    // Shows the row an add put at `index` of section 0 and scrolls to it; when the add's sort also moved other
    // rows, section 0 is reloaded instead of one row inserted.
    void showAddedRow(std::size_t index, bool othersKeptOrder);
    // The one-field prompt of adds and edits: no capitals, the URL keyboard, "OK" only while the field holds text.
    void promptForText(std::string title, std::optional<std::string> text, std::string placeholder,
                       std::function<void(ListEditorController&, std::string)> handler);

    // "Add " and the item name lower-cased ("Add content type").
    std::string addRowTitle() const;
    // "Add " and the item name as given: the add prompt's title.
    std::string addPromptTitle() const { return "Add " + itemName; }
    // The footer of the lists whose rows switch by a tap.
    static const std::string toggleFooter;

    static void showEnabled(ui::TableViewCell& cell, bool isEnabled);
    static void showAddImage(ui::TableViewCell& cell);
    static void styleText(ui::TableViewCell& cell);
};

// Appends `item` and sorts the whole list stably by `less`. Gives the item's position and whether the items that
// were there kept their order.
template <class T, class Less> std::pair<std::size_t, bool> appendSorted(std::vector<T>& items, T item, Less less) {
    items.push_back(std::move(item));
    const std::size_t added = items.size() - 1;
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(items[a], items[b]); });
    const auto position = static_cast<std::size_t>(std::find(order.begin(), order.end(), added) - order.begin());
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t index : order) sorted.push_back(std::move(items[index]));
    items = std::move(sorted);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(position));
    return {position, std::is_sorted(order.begin(), order.end())};
}

// Moves one element the way a table row moves: out of `from`, then in at `to` counted without it.
template <class T> void moveElement(std::vector<T>& items, std::size_t from, std::size_t to) {
    if (from >= items.size()) return;
    T item = std::move(items[from]);
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(to, items.size())), std::move(item));
}

}  // namespace tarn
