#pragma once
// What a row of a column table gives: its identity, and for each column kind a text and a text colour.
//
// A row type takes part by specialising ColumnListing for it; rows are the items of the table's diffable data
// source, so two rows are equal, and hash alike, when they are the same row whatever else changed.

#include <concepts>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "App/Rules/Column.h"
#include "Platform/Foundation/UUID.h"
#include "Platform/UI/Appearance.h"

namespace tarn {

// Specialise with: static foundation::UUID uuid(const Row&); static std::optional<std::string> text(const Row&,
// Column::Kind) (none for kinds the row does not show); static std::optional<ui::Color> color(const Row&,
// Column::Kind) (none for the cell's default colour).
template <class Row> struct ColumnListing;

template <class Row>
concept ColumnListable = std::equality_comparable<Row> && requires(const Row& row, Column::Kind kind) {
    { std::hash<Row>{}(row) } -> std::convertible_to<std::size_t>;
    { ColumnListing<Row>::uuid(row) } -> std::convertible_to<foundation::UUID>;
    { ColumnListing<Row>::text(row, kind) } -> std::convertible_to<std::optional<std::string>>;
    { ColumnListing<Row>::color(row, kind) } -> std::convertible_to<std::optional<ui::Color>>;
};

}  // namespace tarn
