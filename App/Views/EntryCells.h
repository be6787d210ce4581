#pragma once
// The two row cells of the compact-width HTTP history, one per history style: CompactEntryCell, two lines in
// the system text styles; TerminalEntryCell, three lines in one font the screen chooses. Each summarises an
// entry: method, URI, a mark for plain HTTP and the flag; status with its reason phrase, size and family, a mark
// for notes, the time and the number (the terminal style adds the host on a line of its own).

#include <memory>
#include <optional>
#include <string>

#include "App/Model/Entry.h"
#include "Platform/Intl/Intl.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// What both cells hold; `terminal` chooses the layout.
class EntryCellBase : public ui::TableViewCell {
public:
    const std::shared_ptr<ui::Label> methodLabel, uriLabel;
    const std::shared_ptr<ui::ImageView> tlsImage;
    const std::shared_ptr<ui::Label> dateLabel, statusLabel, descriptionLabel;
    const std::shared_ptr<ui::ImageView> notesImage;
    const std::shared_ptr<ui::Label> flagLabel, idLabel;
    const intl::DateFormatter dateFormatter;
    intl::ByteCountFormatter sizeFormatter;

protected:
    EntryCellBase(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier, bool terminal);
    // Fills every view from the entry; the terminal style shows the URI as recorded and the reason upper-cased.
    void fill(const Entry& entry, bool terminal);
    std::shared_ptr<ui::Label> hostLabel_;
};

class CompactEntryCell : public EntryCellBase {
public:
    CompactEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "CompactEntryCell"; }
    void configure(const Entry& entry);
};

class TerminalEntryCell : public EntryCellBase {
public:
    TerminalEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TerminalEntryCell"; }
    ui::Label& hostLabel() { return *hostLabel_; }
    // Sets the font of all eight labels.
    void configure(const Entry& entry, const ui::Font& font);
};

}  // namespace tarn
