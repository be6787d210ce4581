#pragma once
// "Licenses": the libraries this build links, the fonts the text views offer and the colour themes they are
// drawn after, each with the address of its licence or home page, which a tap opens in the in-app browser.

#include <string>
#include <vector>

#include "Platform/Foundation/URL.h"
#include "Platform/UI/TableView.h"

namespace tarn {

class LicenseController : public ui::TableViewController {
public:
    struct License {
        std::string title;
        foundation::URL url;
    };
    struct Section {
        std::string title;
        std::vector<License> licenses;
    };

    LicenseController();
    ~LicenseController() override;
    std::string kind() const override { return "LicenseController"; }

    const std::vector<Section> sections;
    const std::string subtitleCell = "subtitle";

    void viewDidLoad() override;
    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;
    int numberOfSectionsIn(ui::TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;

    static std::vector<Section> makeSections();
};

}  // namespace tarn
