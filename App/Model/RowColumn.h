#pragma once
// What the rows of recorded traffic (HTTP entries, WebSocket messages) show in the column tables.
//
// The tables' own column vocabulary (Column::Kind, with its titles, widths and later kinds) belongs to the
// rules and settings model, which builds on these records; so the rows answer this enumeration of the kinds
// they show, numbered like the first eighteen kinds of the table's enumeration, and any enumeration with
// those enumerator names maps onto it with rowColumn().

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "Platform/Colors/SystemColor.h"
#include "Platform/Intl/Intl.h"

namespace tarn {

enum class RowColumn {
    id = 0,
    flag,
    host,
    httpMethod,
    url,
    statusCode,
    contentLength,
    family,
    hasParameters,
    requestStartDate,
    remoteAddress,
    remotePort,
    isTLS,
    responseInterval,
    httpVersion,
    notes,
    direction,
    message,
};

// The row column of a table column kind; nothing for the kinds that no row shows.
template <class Kind> constexpr std::optional<RowColumn> rowColumn(Kind kind) {
    if constexpr (std::is_same_v<Kind, RowColumn>) {
        return kind;
    } else {
        switch (kind) {
            case Kind::id: return RowColumn::id;
            case Kind::flag: return RowColumn::flag;
            case Kind::host: return RowColumn::host;
            case Kind::httpMethod: return RowColumn::httpMethod;
            case Kind::url: return RowColumn::url;
            case Kind::statusCode: return RowColumn::statusCode;
            case Kind::contentLength: return RowColumn::contentLength;
            case Kind::family: return RowColumn::family;
            case Kind::hasParameters: return RowColumn::hasParameters;
            case Kind::requestStartDate: return RowColumn::requestStartDate;
            case Kind::remoteAddress: return RowColumn::remoteAddress;
            case Kind::remotePort: return RowColumn::remotePort;
            case Kind::isTLS: return RowColumn::isTLS;
            case Kind::responseInterval: return RowColumn::responseInterval;
            case Kind::httpVersion: return RowColumn::httpVersion;
            case Kind::notes: return RowColumn::notes;
            case Kind::direction: return RowColumn::direction;
            case Kind::message: return RowColumn::message;
            default: return std::nullopt;
        }
    }
}

// The cell mark of a flagged row (U+25CF) and of a true Boolean cell (U+2714 U+FE0E).
inline constexpr std::string_view flagMark = "\u25CF";
inline constexpr std::string_view checkMark = "\u2714\uFE0E";
// Where a row tells that its response broke off before its end.
inline constexpr std::string_view endedEarlyText = "ended early";

// The one date formatter of both histories' rows: the current locale's format for the template
// "HH:mm:ss d MMM yyyy", in the current time zone, made on first use and kept.
const intl::DateFormatter& historyDateFormatter();

// The colour of an HTTP status in the rows: label below 100, then gray, green, yellow, orange and red by
// hundreds, red from 500 on.
colors::SystemColor statusColor(std::int64_t status);

}  // namespace tarn
