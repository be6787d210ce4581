#pragma once
// What the generic list editors share: the title (the plural item name), the Add bar button (`add:`), Close
// and Escape (`done:`, which closes the whole presentation), and the looks and actions of their rows. Each
// editor works on its own copy of the list and reports the whole list through `updating` after every change.

#include <algorithm>
#include <functional>
#include <memory>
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

protected:
    ListEditorController(std::string itemName, std::string itemNamePlural, ui::TableViewStyle style);
    // Opens the add prompt.
    virtual void add() = 0;

    // "Add " and the item name lower-cased ("Add content type").
    std::string addRowTitle() const;
    // "Add " and the item name as given: the add prompt's title.
    std::string addPromptTitle() const { return "Add " + itemName; }
    // The footer of the lists whose rows switch by a tap.
    static const std::string toggleFooter;

    static void showEnabled(ui::TableViewCell& cell, bool isEnabled);
    static void showAddImage(ui::TableViewCell& cell);
    static void styleText(ui::TableViewCell& cell);
    // One destructive "Delete" action, performed by a full swipe.
    static ui::SwipeActionsConfiguration deleteActions(std::function<void()> deleting);
    // Where a row dragged in section 0 lands: never on or below the Add row, never in another section.
    static ui::IndexPath moveTarget(ui::TableView& table, const ui::IndexPath& from, const ui::IndexPath& proposed);
    // Shows the row an add put at `index` of section 0 and scrolls to it; when the add's sort also moved other
    // rows, section 0 is reloaded instead of one row inserted.
    void showAddedRow(std::size_t index, bool othersKeptOrder);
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
    if (to > items.size()) to = items.size();
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
}

}  // namespace tarn
