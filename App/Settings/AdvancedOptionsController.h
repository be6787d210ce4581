#pragma once
// "Advanced": eight switches and three numeric fields for options of the proxy engine and the message viewer:
// binary message bodies, uncached responses, 'Connection: close', the channel limit, the closing of idle
// channels, the text body size limit, TLS certificate verification and renegotiation.
//
// A field commits when it ends editing (Return, or a tap beside it) and only when its text changed. Text that
// does not parse, or whose value would not fit the option (the timeout and the size are kept in milliseconds
// and bytes), stores the key's default, which the field then shows.

#include <string>

#include "App/Settings/SettingsScreen.h"

namespace tarn {

class AdvancedOptionsController : public SettingsTableController {
public:
    explicit AdvancedOptionsController(Settings& settings = Settings::shared());
    ~AdvancedOptionsController() override;
    std::string kind() const override { return "AdvancedOptionsController"; }

    const std::string defaultCell = "cell";
    const std::string detailCell = "detail";
    const std::string textFieldCell = "textField";

    void viewDidLoad() override;
    int numberOfSectionsIn(ui::TableView&) override { return 6; }
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAt(ui::TableView&, const ui::IndexPath&) override;
    std::optional<std::string> titleForFooterInSection(ui::TableView&, int section) override;
    bool shouldHighlightRowAt(ui::TableView&, const ui::IndexPath&) override { return false; }

    // The field commits, with the field's text; each stores, shows a fallback where it took one, and posts.
    void commitChannelLimit(TextFieldCell& cell, const std::string& text);
    void commitIdleTimeout(TextFieldCell& cell, const std::string& text);
    void commitTextSizeLimit(TextFieldCell& cell, const std::string& text);
};

}  // namespace tarn
