#pragma once
// What the settings screens share. Each screen keeps no copy of the settings: a row reads them when it is
// configured, a control writes its key the moment it commits, and the screen then posts the change's
// notification. Close and Escape send `done:`, which closes the whole settings presentation.
//
// Numeric fields commit only when their text changed while editing, so leaving a field untouched never
// rewrites its value through a rounded display (a size stored in bytes shows in whole kilobytes).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "App/Rules/Settings.h"
#include "App/Views/SharedCells.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// Tells the person of the settings writes that were not kept (the settings folder cannot be written), while
// its screen is the one in front: an OK alert titled "Error" that says why, once per turn of the main queue,
// after `showKept` has put the screen's rows back to what the settings hold. A switch's own write puts that
// switch back in place instead (`commitSwitch`), so that the switch keeps the focus. The suite itself says
// so on standard error.
class WriteFailureAlerts {
public:
    WriteFailureAlerts(Settings& settings, ui::ViewController& screen, std::function<void()> showKept);

    // Runs the write of a switch's new state, then shows on the switch what the settings hold: a write that
    // was not kept flips it back. Answers the state kept.
    bool commitSwitch(ui::Sender sender, const std::function<void(bool)>& write, const std::function<bool()>& read);

private:
    struct State {
        bool writingSwitch = false;
        bool alertPending = false;
        bool showRowsAgain = false;
        std::function<void()> showKept;
    };
    std::shared_ptr<State> state_;
    std::shared_ptr<void> observation_;
};

class SettingsTableController : public ui::TableViewController {
public:
    Settings& settings;

    bool canBecomeFirstResponder() const override { return true; }
    std::vector<std::shared_ptr<ui::KeyCommand>> keyCommands() const override;

protected:
    explicit SettingsTableController(Settings& settings, ui::TableViewStyle style = ui::TableViewStyle::insetGrouped);
    // The title, never as a large one, and the Close item on the right.
    void showTitleAndClose(const std::string& title);

    // Writes that were not kept are told; the table then reloads from the settings.
    WriteFailureAlerts writeFailures;
};

// Posts a change notification without object.
void post(std::string_view name);

// The switch that sent an action, or none.
const ui::Switch* sendingSwitch(ui::Sender sender);

// A titled field row: the text right-aligned in the body font, no capitals, no corrections, no clear button.
// Every property is set, since the cell may have served another row.
void configureFieldRow(TextFieldCell& cell, const std::string& title, const std::string& placeholder,
                       ui::KeyboardType keyboard, const std::string& text);
// Runs `commit` when the field ends editing with a text other than the one it held when editing began.
void commitWhenChanged(TextFieldCell& cell, std::function<void(TextFieldCell&, const std::string&)> commit);

// An optional "+" or "-", then ASCII digits and nothing else, within the 64-bit range.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);
// The whole text as a finite number in the C locale's syntax (decimal or hexadecimal, optional exponent).
std::optional<double> parseFiniteNumber(std::string_view text);
// value × factor, when it fits 64 bits.
std::optional<std::int64_t> checkedProduct(std::int64_t value, std::int64_t factor);
// The shortest decimal that reads back as the same number; whole numbers keep one fractional digit ("5.0").
std::string shortestDecimalText(double value);

// Brings a section's rows in line with its data source after a switch changed how many it has: the rows from
// `first` fade in or out, or the section reloads when its count moved by anything else.
void updateOptionalRows(ui::TableView& table, int section, int first, int count);

}  // namespace tarn
