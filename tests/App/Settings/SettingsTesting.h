#pragma once
// What the settings screens' tests do on top of the screen fixture: open a screen from the one before it,
// go back, flip the switch of a row, type into a field row, and read the settings back from their file.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/Rewrites/ScreenActions.h"
#include "App/Views/SharedCells.h"
#include "support/ScreenFixture.h"

namespace tarn::test {

using Rows = std::vector<std::vector<std::string>>;

class SettingsScreenTest : public ScreenActions<ScreenFixture> {
protected:
    // The suite as a new reader finds it in its file.
    Settings stored() { return Settings(std::make_shared<foundation::UserDefaults>(directory / "settings.plist")); }

    // Taps a row and returns the screen it pushed.
    template <class Screen> Screen* open(ui::TableView& table, ui::IndexPath indexPath) {
        table.userTapRow(indexPath);
        drain();
        auto* screen = dynamic_cast<Screen*>(topScreen());
        EXPECT_NE(screen, nullptr) << "row " << indexPath.section << "/" << indexPath.row << " pushed no such screen";
        return screen;
    }
    void back() {
        navigation()->popViewController(false);
        drain();
    }

    // The switch of a row: its accessory, or one inside its content.
    static ui::Switch* switchIn(ui::TableViewCell& cell) {
        if (auto toggle = std::dynamic_pointer_cast<ui::Switch>(cell.accessoryView())) return toggle.get();
        for (const auto& view : cell.contentView().subviews())
            if (auto* toggle = dynamic_cast<ui::Switch*>(view.get())) return toggle;
        return nullptr;
    }
    ui::Switch& switchAt(ui::TableView& table, ui::IndexPath indexPath) {
        ui::TableViewCell* cell = table.cellForRowAt(indexPath);
        ui::Switch* toggle = cell ? switchIn(*cell) : nullptr;
        if (!toggle) ADD_FAILURE() << "no switch at " << indexPath.section << "/" << indexPath.row;
        static ui::Switch none;
        return toggle ? *toggle : none;
    }
    void toggle(ui::TableView& table, ui::IndexPath indexPath) { switchAt(table, indexPath).userToggle(); }
    ui::TextField& fieldAt(ui::TableView& table, ui::IndexPath indexPath) {
        auto* cell = dynamic_cast<TextFieldCell*>(table.cellForRowAt(indexPath));
        if (!cell) ADD_FAILURE() << "no field at " << indexPath.section << "/" << indexPath.row;
        static ui::TextField none;
        return cell ? *cell->textField : none;
    }
};

}  // namespace tarn::test
