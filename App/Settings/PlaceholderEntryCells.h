#pragma once
// Stand-ins for the row cells of the compact-width history list, until that list lands: the history appearance
// screen draws its preview row with them. Each shows what the real row shows (number, method, status, size,
// host and path, a mark for notes and the flag's coloured mark) as plain labels.

#include <string>

#include "App/Model/Entry.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// One line of monospaced text.
class PlaceholderTerminalEntryCell : public ui::TableViewCell {
public:
    PlaceholderTerminalEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "PlaceholderTerminalEntryCell"; }
    void configure(const Entry& entry, const ui::Font& font);
    const std::shared_ptr<ui::Label> marks;
};

// The request above, the response below.
class PlaceholderCompactEntryCell : public ui::TableViewCell {
public:
    PlaceholderCompactEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "PlaceholderCompactEntryCell"; }
    void configure(const Entry& entry);
    const std::shared_ptr<ui::Label> marks;
};

using TerminalEntryCell = PlaceholderTerminalEntryCell;
using CompactEntryCell = PlaceholderCompactEntryCell;

}  // namespace tarn
