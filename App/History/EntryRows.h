#pragma once
// Entries as rows of the column table (each column's text and colour come from the entry), and the colours of
// the HTTP status classes.

#include <optional>
#include <string>

#include "App/Capture/EntryStore.h"
#include "App/History/ColumnListable.h"
#include "App/Rules/Filter.h"
#include "Platform/UI/Appearance.h"

namespace tarn {

using EntryRow = EntryStore::Row;

template <> struct ColumnListing<EntryRow> {
    static foundation::UUID uuid(const EntryRow& row) { return row.uuid; }
    static std::optional<std::string> text(const EntryRow& row, Column::Kind kind) { return row.entry->text(kind); }
    static std::optional<ui::Color> color(const EntryRow& row, Column::Kind kind) {
        const auto color = row.entry->color(kind);
        return color ? std::optional<ui::Color>(*color) : std::nullopt;
    }
};

// Gray, green, yellow, orange and red for the 100s to the 500s.
ui::Color color(Statuses statuses);

}  // namespace tarn
