#pragma once
// "History Recording": whether only responses of chosen content types have their bodies recorded, the list of
// those content types (edited in the enabled-item list editor), and the limit on the size of recorded files.

#include <string>
#include <vector>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

class RecordingController : public SettingsTableController {
public:
    explicit RecordingController(Settings& settings = Settings::shared());
    ~RecordingController() override;
    std::string kind() const override { return "RecordingController"; }

    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string stepperCell = "stepper";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    // Pushes the content-type list editor.
    void editContentTypes();
    // What the list editor reports: the whole list, stored and announced.
    void saveContentTypes(const std::vector<EnabledItem>& items);
};

// "n Enabled" for the enabled items, or "Disabled" when none is.
std::string enabledCountText(const std::vector<EnabledItem>& items);

}  // namespace tarn
