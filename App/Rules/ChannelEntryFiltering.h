#pragma once
// Filtering and ordering the rows of the WebSocket history (one row per message).
// A row has only the parts host, uri, socketMessage and notes; a rule on any other part is false for it.

#include <optional>
#include <vector>

#include "App/Model/WebSocket.h"
#include "App/Rules/Column.h"
#include "App/Rules/Filter.h"
#include "App/Rules/Rule.h"

namespace tarn::WebSocket {

// The row's text of a part, or nothing when a row has no such part.
std::optional<std::string> text(const ChannelEntry& row, Rule::Part part);

// The rule's test on the row for the rule's own part, or for the given one. `isEnabled` is not consulted.
bool matches(const ChannelEntry& row, const Rule& rule);
bool matches(const ChannelEntry& row, const Rule& rule, Rule::Part part);
// Every rule holds on its own part; true for an empty list.
bool matchesAll(const ChannelEntry& row, const std::vector<Rule>& rules);

// The rows that pass the filter, in their input order: search text, rules, directions, hosts, flags,
// unencrypted only. `statuses` and `families` never hide a row.
std::vector<ChannelEntry> filtered(const std::vector<ChannelEntry>& rows, const Filter& filter);
bool passes(const ChannelEntry& row, const Filter& filter);

// By one sort order: true (a goes first), false (it does not), or nothing when the two tie on this order
// or the kind is not one a row sorts by; the next sort order then decides.
std::optional<bool> areInIncreasingOrder(const ChannelEntry& a, const ChannelEntry& b, const Column::SortOrder& by);

}  // namespace tarn::WebSocket
