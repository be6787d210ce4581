#pragma once
// Entry's operations over the rules model's types. What they read of those types:
//   Column::Kind          the enumerators that rowColumn() maps (RowColumn.h)
//   Column::SortOrder     .kind (a Column::Kind) and .order (an enumeration with `ascending`)
//   Rule                  .part (Rule::Part: any, method, host, uri, status, requestHeader, requestBody,
//                         responseHeader, responseBody, socketMessage, notes), .position, .value, .isEnabled,
//                         .uuid, and matches(text, position)
//   Filter                .searchText (optional text), .isRulesEnabled, .rules, .hosts (items with .name and
//                         .isEnabled), .statuses (Statuses, numbered from 0 for the 100s), .families, .flags,
//                         .isHTTP

#include <algorithm>
#include <array>

#include "App/Model/Entry.h"

namespace tarn {

namespace detail {
template <class Part> constexpr std::optional<EntryPart> entryPart(Part part) {
    switch (part) {
        case Part::method: return EntryPart::method;
        case Part::host: return EntryPart::host;
        case Part::uri: return EntryPart::uri;
        case Part::status: return EntryPart::status;
        case Part::requestHeader: return EntryPart::requestHeader;
        case Part::requestBody: return EntryPart::requestBody;
        case Part::responseHeader: return EntryPart::responseHeader;
        case Part::responseBody: return EntryPart::responseBody;
        case Part::notes: return EntryPart::notes;
        default: return std::nullopt;  // socketMessage: an entry has no such part
    }
}

template <class Rule> bool matchesPart(const Entry& entry, const Rule& rule, decltype(Rule::part) part) {
    const auto entryPart = detail::entryPart(part);
    return entryPart && rule.matches(entry.partText(*entryPart), rule.position);
}

template <class Container, class Value> bool holds(const Container& container, const Value& value) {
    return std::find(std::begin(container), std::end(container), value) != std::end(container);
}
}  // namespace detail

template <class Kind> std::optional<std::string> Entry::text(Kind kind) const {
    const auto column = rowColumn(kind);
    return column ? text(*column) : std::nullopt;
}

template <class Kind> std::optional<colors::SystemColor> Entry::color(Kind kind) const {
    const auto column = rowColumn(kind);
    return column ? color(*column) : std::nullopt;
}

template <class Rule> bool Entry::matches(const Rule& rule) const {
    using Part = decltype(rule.part);
    if (rule.part != Part::any) return detail::matchesPart(*this, rule, rule.part);
    if (rule.position == decltype(rule.position)::contain) {
        const bool asciiValue = isASCII(rule.value);
        for (const EntryPart part : partsForContainment()) {
            // A raw message is searched in its pieces rather than copied whole (a search reads every entry).
            if (const auto pieces = asciiValue ? rawPieces(part) : std::nullopt) {
                if (rule.matches(pieces->head, rule.position) || rule.matches(pieces->body, rule.position) ||
                    rule.matches(pieces->junction(rule.value.size()), rule.position))
                    return true;
                continue;
            }
            if (rule.matches(partText(part), rule.position)) return true;
        }
        return false;
    }
    static constexpr std::array matchableParts{Part::method,        Part::host,           Part::uri,
                                               Part::status,        Part::requestHeader,  Part::requestBody,
                                               Part::responseHeader, Part::responseBody,  Part::socketMessage,
                                               Part::notes};
    for (const Part part : matchableParts)
        if (detail::matchesPart(*this, rule, part)) return true;
    return false;
}

template <class SortOrder>
std::optional<bool> Entry::areInIncreasingOrder(const Entry& a, const Entry& b, const SortOrder& sortOrder) {
    const auto column = rowColumn(sortOrder.kind);
    if (!column) return std::nullopt;
    const std::weak_ordering order = compare(a, b, *column);
    if (order == std::weak_ordering::equivalent) return std::nullopt;
    const bool ascending = sortOrder.order == decltype(sortOrder.order)::ascending;
    return ascending ? order < 0 : order > 0;
}

template <class Filter> void keepPassing(std::vector<const Entry*>& kept, const Filter& filter) {
    using Rule = std::decay_t<decltype(*std::begin(filter.rules))>;
    const auto keep = [&kept](auto&& passes) { std::erase_if(kept, [&](const Entry* e) { return !passes(*e); }); };

    if (filter.searchText && !filter.searchText->empty()) {
        Rule search{};
        search.uuid = foundation::UUID();
        search.isEnabled = true;
        search.part = decltype(search.part)::any;
        search.position = decltype(search.position)::contain;
        search.value = *filter.searchText;
        keep([&](const Entry& e) { return e.matches(search); });
    }
    if (filter.isRulesEnabled) {
        std::vector<const Rule*> rules;
        for (const auto& rule : filter.rules)
            if (rule.isEnabled) rules.push_back(&rule);
        if (!rules.empty())
            keep([&](const Entry& e) {
                return std::all_of(rules.begin(), rules.end(), [&](const Rule* r) { return e.matches(*r); });
            });
    }
    std::vector<std::string> hosts;
    for (const auto& item : filter.hosts)
        if (item.isEnabled) hosts.push_back(item.name);
    if (!hosts.empty()) keep([&](const Entry& e) { return hostMatchesAny(e.transaction.target.host, hosts); });
    if (!std::empty(filter.statuses)) {
        keep([&](const Entry& e) {
            if (!e.transaction.response) return false;
            const std::int64_t status = e.transaction.response->status;
            return std::any_of(std::begin(filter.statuses), std::end(filter.statuses), [&](const auto& statuses) {
                const std::int64_t low = 100 * static_cast<std::int64_t>(statuses) + 100;
                return status >= low && status < low + 100;
            });
        });
    }
    if (!std::empty(filter.families)) {
        keep([&](const Entry& e) {
            const auto request = e.requestFamily(), response = e.responseFamily();
            return (request && detail::holds(filter.families, *request)) ||
                   (response && detail::holds(filter.families, *response));
        });
    }
    if (!std::empty(filter.flags))
        keep([&](const Entry& e) { return e.flag && detail::holds(filter.flags, *e.flag); });
    if (filter.isHTTP) keep([](const Entry& e) { return !e.transaction.target.isSSL; });
}

template <class Filter> std::vector<Entry> filtered(std::span<const Entry> entries, const Filter& filter) {
    std::vector<const Entry*> kept;
    kept.reserve(entries.size());
    for (const Entry& entry : entries) kept.push_back(&entry);
    keepPassing(kept, filter);
    std::vector<Entry> out;
    out.reserve(kept.size());
    for (const Entry* e : kept) out.push_back(*e);
    return out;
}

template <class SortOrder> void sortEntries(std::vector<Entry>& entries, const std::vector<SortOrder>& sortOrders) {
    std::stable_sort(entries.begin(), entries.end(), [&sortOrders](const Entry& a, const Entry& b) {
        for (const SortOrder& sortOrder : sortOrders)
            if (const auto decided = Entry::areInIncreasingOrder(a, b, sortOrder)) return *decided;
        return false;
    });
}

}  // namespace tarn
