#pragma once
// A list of plain strings (host patterns): always in editing mode; a tap edits a string, the editing controls
// add and delete, strings move by dragging when `allowMove` is set, "Add" sorts the whole list, and "Restore
// All Defaults" (when the screen has defaults) puts the default list back. The owner gets the whole list
// through `updating` after every change.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "App/Settings/ListEditorController.h"

namespace tarn {

class StringsController : public ListEditorController {
public:
    StringsController(std::string itemName, std::string itemNamePlural, std::string itemPlaceholder,
                      std::vector<std::string> strings, std::optional<std::vector<std::string>> defaults, bool allowMove);
    ~StringsController() override;
    std::string kind() const override { return "StringsController"; }

    const std::string itemPlaceholder;
    std::vector<std::string> strings;
    const std::optional<std::vector<std::string>> defaults;
    bool allowMove;
    std::function<void(const std::vector<std::string>&)> updating;
    const std::string defaultCell = "cell";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return defaults ? 2 : 1; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    // What "OK" of the add prompt does with its text: refuses a string already there, else adds it and sorts.
    void addString(const std::string& text);

protected:
    void add() override;
    std::size_t itemCount() const override { return strings.size(); }
    void removeItem(std::size_t index) override { strings.erase(strings.begin() + static_cast<std::ptrdiff_t>(index)); }
    void moveItem(std::size_t from, std::size_t to) override { moveElement(strings, from, to); }
    bool allowsMove() const override { return allowMove; }
    void changed() override;
};

}  // namespace tarn
