#include "App/Rules/ChannelEntryFiltering.h"

#include "App/Model/Text.h"

namespace tarn::WebSocket {

std::optional<std::string> text(const ChannelEntry& row, Rule::Part part) {
    switch (part) {
        case Rule::Part::host: return row.target.host;
        case Rule::Part::uri: return row.uri;
        case Rule::Part::socketMessage: return decodeUTF8Lossy(row.entry.message.data);
        case Rule::Part::notes: return row.entry.notes.value_or("");
        case Rule::Part::any:
        case Rule::Part::method:
        case Rule::Part::status:
        case Rule::Part::requestHeader:
        case Rule::Part::requestBody:
        case Rule::Part::responseHeader:
        case Rule::Part::responseBody: return std::nullopt;
    }
    return std::nullopt;
}

bool matches(const ChannelEntry& row, const Rule& rule, Rule::Part part) {
    return rule.matches(part, [&](Rule::Part p) { return text(row, p); });
}

bool matches(const ChannelEntry& row, const Rule& rule) { return matches(row, rule, rule.part); }

bool matchesAll(const ChannelEntry& row, const std::vector<Rule>& rules) {
    return tarn::matchesAll(rules, [&](Rule::Part p) { return text(row, p); });
}

bool passes(const ChannelEntry& row, const Filter& filter) {
    if (const auto search = filter.searchRule(); search && !matches(row, *search)) return false;
    if (const auto rules = filter.activeRules(); !rules.empty() && !matchesAll(row, rules)) return false;
    if (!filter.directions.empty() && !filter.directions.contains(row.entry.message.direction)) return false;
    if (!matchesHosts(filter.hosts, row.target.host)) return false;
    if (!filter.flags.empty() && !(row.entry.flag && filter.flags.contains(*row.entry.flag))) return false;
    if (filter.isHTTP && row.target.isSSL) return false;
    return true;
}

std::vector<ChannelEntry> filtered(const std::vector<ChannelEntry>& rows, const Filter& filter) {
    std::vector<ChannelEntry> kept;
    for (const ChannelEntry& row : rows)
        if (passes(row, filter)) kept.push_back(row);
    return kept;
}

namespace {

template <class T> std::weak_ordering threeWay(const T& a, const T& b) {
    if (a < b) return std::weak_ordering::less;
    return b < a ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

// Unflagged first, then the flags in case order.
int flagRank(const std::optional<Flag>& flag) { return flag ? static_cast<int>(*flag) + 1 : 0; }

std::optional<std::weak_ordering> compare(const ChannelEntry& a, const ChannelEntry& b, Column::Kind kind) {
    using K = Column::Kind;
    const Entry& ea = a.entry;
    const Entry& eb = b.entry;
    switch (kind) {
        case K::id: return threeWay(ea.number, eb.number);
        case K::flag: return threeWay(flagRank(ea.flag), flagRank(eb.flag));
        case K::host: return compareCaseInsensitive(a.target.host, b.target.host);
        case K::url: return compareCaseInsensitive(a.uri, b.uri);
        case K::contentLength: return threeWay(ea.message.contentLength, eb.message.contentLength);
        case K::requestStartDate: return threeWay(ea.message.date, eb.message.date);
        case K::remoteAddress:
            return compareNumeric(a.metrics.remoteAddress.value_or(""), b.metrics.remoteAddress.value_or(""));
        case K::remotePort: return threeWay(a.target.port, b.target.port);
        case K::isTLS: return threeWay(a.target.isSSL, b.target.isSSL);
        case K::notes: return compareCaseInsensitive(ea.notes.value_or(""), eb.notes.value_or(""));
        case K::direction: return threeWay(ea.message.direction, eb.message.direction);
        case K::message:
            return compareCaseInsensitive(decodeUTF8Lossy(ea.message.data), decodeUTF8Lossy(eb.message.data));
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<bool> areInIncreasingOrder(const ChannelEntry& a, const ChannelEntry& b, const Column::SortOrder& by) {
    const auto order = compare(a, b, by.kind);
    if (!order || *order == 0) return std::nullopt;
    return by.order == Column::SortOrder::Order::ascending ? *order < 0 : *order > 0;
}

}  // namespace tarn::WebSocket
