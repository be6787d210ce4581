#pragma once
// Recorded WebSocket messages as rows of the column table: each column's text and colour come from the row.

#include <optional>
#include <string>

#include "App/History/ColumnListable.h"
#include "App/Model/WebSocket.h"

namespace tarn {

template <> struct ColumnListing<WebSocket::ChannelEntry> {
    static foundation::UUID uuid(const WebSocket::ChannelEntry& row) { return row.entry.uuid; }
    static std::optional<std::string> text(const WebSocket::ChannelEntry& row, Column::Kind kind) { return row.text(kind); }
    static std::optional<ui::Color> color(const WebSocket::ChannelEntry& row, Column::Kind kind) {
        const auto color = row.color(kind);
        return color ? std::optional<ui::Color>(*color) : std::nullopt;
    }
};

}  // namespace tarn
