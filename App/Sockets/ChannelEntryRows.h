#pragma once
// Recorded WebSocket messages as rows of the column table, as the channel store hands them out: each column's
// text and colour come from the message.

#include <optional>
#include <string>

#include "App/History/ColumnListable.h"
#include "App/Capture/ChannelEntryStore.h"

namespace tarn {

using ChannelEntryRow = ChannelEntryStore::Row;

template <> struct ColumnListing<ChannelEntryRow> {
    static foundation::UUID uuid(const ChannelEntryRow& row) { return row.uuid(); }
    static std::optional<std::string> text(const ChannelEntryRow& row, Column::Kind kind) { return row->text(kind); }
    static std::optional<ui::Color> color(const ChannelEntryRow& row, Column::Kind kind) {
        const auto color = row->color(kind);
        return color ? std::optional<ui::Color>(*color) : std::nullopt;
    }
};

}  // namespace tarn
