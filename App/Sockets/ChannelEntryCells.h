#pragma once
// The two row cells of the compact-width WebSocket history, one per history style: CompactChannelEntryCell, the
// direction's arrow beside two lines in the system text styles; TerminalChannelEntryCell, three lines in one
// font the list chooses. Each summarises a message: its text, a mark for a plain (unencrypted) channel and the
// flag; the host and the time; the direction, size, a mark for notes and the number.

#include <memory>
#include <optional>
#include <string>

#include "App/Model/WebSocket.h"
#include "Platform/Intl/Intl.h"
#include "Platform/UI/TableView.h"

namespace tarn {

// What both cells hold; `terminal` chooses the layout.
class ChannelEntryCellBase : public ui::TableViewCell {
public:
    const std::shared_ptr<ui::Label> messageLabel;
    const std::shared_ptr<ui::ImageView> tlsImage;
    const std::shared_ptr<ui::Label> hostLabel, dateLabel, directionLabel, descriptionLabel;
    const std::shared_ptr<ui::ImageView> notesImage;
    const std::shared_ptr<ui::Label> flagLabel, idLabel;
    const intl::DateFormatter dateFormatter;
    intl::ByteCountFormatter sizeFormatter;

protected:
    ChannelEntryCellBase(std::optional<std::string> reuseIdentifier, bool terminal);
    // Fills every view but the direction, which the styles show differently.
    void fill(const WebSocket::ChannelEntry& row);
};

class CompactChannelEntryCell : public ChannelEntryCellBase {
public:
    CompactChannelEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "CompactChannelEntryCell"; }
    void configure(const WebSocket::ChannelEntry& row);
};

class TerminalChannelEntryCell : public ChannelEntryCellBase {
public:
    TerminalChannelEntryCell(ui::TableViewCellStyle style, std::optional<std::string> reuseIdentifier);
    std::string kind() const override { return "TerminalChannelEntryCell"; }
    // Sets the font of every label.
    void configure(const WebSocket::ChannelEntry& row, const ui::Font& font);
};

}  // namespace tarn
