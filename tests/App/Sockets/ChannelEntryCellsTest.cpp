// The two row cells of the compact list fill from a message: direction, text (a space for nothing, U+FFFD for
// bytes that are not UTF-8), the padlock of a plain channel, size, notes and flag marks.

#include "App/Sockets/ChannelEntryCells.h"

#include <gtest/gtest.h>

#include "App/Model/RowColumn.h"
#include "Platform/Intl/Intl.h"

namespace tarn {
namespace {

struct Case {
    std::string_view name;
    foundation::Data data;
    Direction direction;
    bool isSSL;
    std::optional<Flag> flag;
    std::optional<std::string> notes;
    // What the cells show.
    std::string message, terminalDirection, compactDirection;
    std::optional<std::string> size;
};

const Case kCases[] = {
    {"empty outgoing on a plain channel", {}, Direction::outgoing, false, std::nullopt, std::nullopt, " ", "→ Outgoing", "→",
     std::nullopt},
    {"flagged incoming with notes", {'h', 'i'}, Direction::incoming, true, Flag::purple, "seen", "hi", "← Incoming", "←",
     "2 bytes"},
    {"bytes that are not UTF-8", {'a', 0xff, 0xfe, 'b'}, Direction::incoming, true, std::nullopt, std::nullopt,
     "a\uFFFD\uFFFDb", "← Incoming", "←", "4 bytes"},
};

WebSocket::ChannelEntry row(const Case& c) {
    WebSocket::ChannelEntry made;
    made.target = {"socket.example", 443, c.isSSL};
    made.uri = "/live";
    made.entry.number = 17;
    made.entry.flag = c.flag;
    made.entry.notes = c.notes;
    made.entry.message = {c.direction, c.data, static_cast<std::int64_t>(c.data.size()), foundation::Date{3661}};
    return made;
}

TEST(ChannelEntryCellsTest, BothCellsShowTheMessage) {
    intl::setCurrentLocale("en_US");
    intl::setCurrentTimeZone("UTC");
    const ui::Font font = ui::Font::named("Menlo", 14);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TerminalChannelEntryCell terminal(ui::TableViewCellStyle::standard, "terminal");
        CompactChannelEntryCell compact(ui::TableViewCellStyle::standard, "compact");
        terminal.configure(row(c), font);
        compact.configure(row(c));
        EXPECT_EQ(terminal.directionLabel->text(), c.terminalDirection);
        EXPECT_EQ(compact.directionLabel->text(), c.compactDirection);
        const ui::Color directionColor = c.direction == Direction::incoming ? ui::Color::systemOrange() : ui::Color::systemCyan();
        for (ChannelEntryCellBase* cell : {static_cast<ChannelEntryCellBase*>(&terminal), static_cast<ChannelEntryCellBase*>(&compact)}) {
            EXPECT_EQ(cell->messageLabel->text(), c.message);
            EXPECT_EQ(cell->directionLabel->textColor, directionColor);
            EXPECT_EQ(cell->tlsImage->isHidden, c.isSSL);
            EXPECT_EQ(cell->hostLabel->text(), "socket.example");
            EXPECT_EQ(cell->dateLabel->text(), "01:01:01");
            EXPECT_EQ(cell->idLabel->text(), "#17");
            EXPECT_EQ(cell->descriptionLabel->text(), c.size);
            EXPECT_EQ(cell->notesImage->isHidden, !c.notes);
            EXPECT_EQ(cell->flagLabel->isHidden, !c.flag);
            if (c.flag) {
                EXPECT_EQ(cell->flagLabel->textColor, ui::Color::systemPurple());
            }
        }
        EXPECT_EQ(terminal.messageLabel->font, font);
        EXPECT_EQ(compact.messageLabel->font, ui::Font::preferredFont(ui::TextStyle::subheadline));
    }
}

}  // namespace
}  // namespace tarn
