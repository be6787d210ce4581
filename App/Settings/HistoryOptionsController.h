#pragma once
// "History": the row style of the compact-width history lists, compact or terminal, with a preview row drawn
// by the list's own cell of the chosen style from a made-up transaction. A choice is stored at once, the
// preview redrawn, and "updatedAppearance" tells the open lists to switch.

#include <string>

#include "App/Model/Entry.h"
#include "App/Settings/SettingsScreen.h"

namespace tarn {

class HistoryOptionsController : public SettingsTableController {
public:
    explicit HistoryOptionsController(Settings& settings = Settings::shared());
    ~HistoryOptionsController() override;
    std::string kind() const override { return "HistoryOptionsController"; }

    const std::string defaultCell = "cell";
    const std::string selectionCell = "selection";
    const std::string terminalCell = "terminal";
    const std::string compactCell = "compact";
    // Made once, with the screen: its time is the screen's creation time.
    const Entry previewEntry;

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override { return section == 0 ? 1 : 2; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    bool shouldHighlightRowAt(ui::TableView&, const ui::IndexPath& indexPath) override { return indexPath.section == 1; }
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    // The sample transaction of the preview.
    static Entry makePreviewEntry();
};

}  // namespace tarn
