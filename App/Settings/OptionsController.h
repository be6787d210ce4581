#pragma once
// The options of one open document: two rows that lead to its match-and-replace rules and its cookie jar, each
// with a one-line summary of what they hold. The summaries follow "updatedRewrites" and "updatedCookieJar";
// the cookie counts are read inside the jar's actor and arrive on the main queue.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "App/Capture/Actor.h"
#include "App/Capture/Document.h"
#include "App/Cookies/CookieJar.h"
#include "App/Settings/SettingsScreen.h"

namespace tarn {

class OptionsController : public SettingsTableController {
public:
    OptionsController(std::shared_ptr<Document> document, std::shared_ptr<Actor<CookieJar>> cookieJar,
                      Settings& settings = Settings::shared());
    ~OptionsController() override;
    std::string kind() const override { return "OptionsController"; }

    const std::shared_ptr<Document> document;
    const std::shared_ptr<Actor<CookieJar>> cookieJar;
    // Runs whenever the screen is about to leave view: dismissed, or covered by a screen it pushed.
    std::function<void()> dismissing;
    std::size_t domainCount = 0;
    std::size_t cookieCount = 0;
    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string subtitleCell = "subtitle";
    const std::string flagsCell = "flags";

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    int numberOfSectionsIn(ui::TableView&) override { return 2; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAt(ui::TableView&, const ui::IndexPath&) override;
    bool canEditRowAt(ui::TableView&, const ui::IndexPath&) override { return false; }
    ui::TableViewCellEditingStyle editingStyleForRowAt(ui::TableView&, const ui::IndexPath&) override {
        return ui::TableViewCellEditingStyle::none;
    }

    // "2 enabled of 5 rules", "None enabled of 1 rule", "No rules": the rules that apply to the document.
    std::string ruleSummary() const;
    // "3 cookies for 2 domains", "No cookies": the counts last read from the jar.
    std::string cookieSummary() const;
    // Reads the counts in the jar, then shows them.
    void refreshCounts();
};

}  // namespace tarn
