#pragma once
// "TLS Proxy": the switch for TLS interception and two ordered lists of host patterns, the hosts whose TLS
// connections are intercepted and those always passed through. Patterns are stored as typed; the lists may
// hold one twice and may be empty. While the switch is on the table is in editing mode: patterns are deleted
// by their controls and dragged within or between the lists, and the add rows stay last.

#include <string>
#include <vector>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

class TLSProxyController : public SettingsTableController {
public:
    enum Section { switchSection = 0, includeSection = 1, excludeSection = 2 };

    explicit TLSProxyController(Settings& settings = Settings::shared());
    ~TLSProxyController() override;
    std::string kind() const override { return "TLSProxyController"; }

    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string stepperCell = "stepper";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 3; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override;
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, const ui::IndexPath&) override;
    bool canMoveRowAt(ui::TableView&, const ui::IndexPath&) override;
    ui::IndexPath targetIndexPathForMoveFromRowAt(ui::TableView&, const ui::IndexPath& from,
                                                  const ui::IndexPath& proposed) override;
    void moveRowAt(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;

    // The prompt that appends a pattern to a list.
    void promptToAdd(int section);
    // Appends a pattern to a list and shows its row.
    void addPattern(int section, const std::string& pattern);
    // Replaces the pattern, where it still is.
    void replacePattern(int section, std::size_t index, const std::string& original, const std::string& pattern);

private:
    std::vector<std::string> patterns(int section) const;
    void storePatterns(int section, const std::vector<std::string>& patterns);
    bool isPattern(const ui::IndexPath& indexPath) const;
    void styleListRow(ui::TableViewCell& cell, bool isAddRow, bool isOn) const;
    void tlsProxyEnabled(bool isOn);
    void deletePattern(const ui::IndexPath& indexPath);
    void editPattern(const ui::IndexPath& indexPath);
};

}  // namespace tarn
