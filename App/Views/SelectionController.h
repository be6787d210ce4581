#pragma once
// A modal list in which the user ticks strings out of a set, narrows the list with a search bar, and confirms with
// a button whose title counts the ticks. Inactive strings show dimmed and cannot be ticked. The ticked set is
// reported once, through `selecting`, when the user confirms; cancelling reports nothing.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/UI/AlertController.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// A search field for plain text in the bar, under the title and always shown: no capitals, corrections or smart
// punctuation, and Return ends the search.
void showPlainSearchField(ui::NavigationItem& item, const std::shared_ptr<ui::SearchController>& search,
                          ui::WeakDelegate<ui::SearchBarDelegate> delegate, std::string placeholder);

class SelectionController : public ui::TableViewController, public ui::SearchBarDelegate {
public:
    SelectionController(std::optional<std::string> title, std::optional<std::string> header,
                        std::optional<std::string> footer, ui::Font font, ui::KeyboardType keyboardType,
                        std::string itemTitle, std::set<std::string> options, std::set<std::string> inactiveOptions,
                        std::set<std::string> selections);
    std::string kind() const override { return "SelectionController"; }

    const std::shared_ptr<ui::SearchController> searchController;
    std::function<void(const std::set<std::string>&)> selecting;
    const std::string itemTitle;
    const std::optional<std::string> header;
    const std::optional<std::string> footer;
    const ui::Font font;
    const ui::KeyboardType keyboardType;
    const std::set<std::string> options;
    std::vector<std::string> filteredOptions;
    const std::set<std::string> inactiveOptions;
    std::set<std::string> selections;
    const std::string subtitleCell = "subtitle";

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    int numberOfRowsInSection(ui::TableView&, int) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int) override { return header; }
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int) override { return footer; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override;
    void cancel();
    void done();

private:
    void updateDoneButton();
};

// The order a file browser uses: letter case ignored, runs of digits compared by their value.
bool localizedStandardLess(const std::string& a, const std::string& b);

}  // namespace tarn
