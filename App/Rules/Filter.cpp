#include "App/Rules/Filter.h"

#include "Platform/Foundation/TextMatching.h"

namespace tarn {

using foundation::DecodingError;
using foundation::KeyedDecoder;

namespace {

template <class T> std::vector<T> asList(const std::set<T>& set) { return {set.begin(), set.end()}; }

template <class T> std::set<T> asSet(const std::vector<T>& list) { return {list.begin(), list.end()}; }

std::vector<std::string> flagNames(const std::set<Flag>& flags) {
    std::vector<std::string> names;
    for (Flag flag : flags) names.emplace_back(rawValue(flag));
    return names;
}

// Flags in a filter are strict: a name that is not one of the six fails the filter.
std::set<Flag> decodeFlags(const foundation::Decoder& d) {
    std::set<Flag> flags;
    for (const std::string& name : d.decode<std::vector<std::string>>()) {
        auto flag = flagFromRawValue(name);
        if (!flag) d.dataCorrupted("Cannot initialize Flag from invalid String value " + name);
        flags.insert(*flag);
    }
    return flags;
}

}  // namespace

std::optional<Statuses> statusClass(std::int64_t statusCode) {
    if (statusCode < 100 || statusCode > 599) return std::nullopt;
    return allStatuses[static_cast<std::size_t>(statusCode / 100 - 1)];
}

const Filter& Filter::defaultFilter() {
    static const Filter filter = [] {
        Filter f;
        f.rules = {Rule::emptyRule()};
        return f;
    }();
    return filter;
}

bool Filter::isEmpty() const {
    return !searchText && hosts.empty() && statuses.empty() && families.empty() && directions.empty() &&
           flags.empty() && !isHTTP;
}

std::optional<Rule> Filter::searchRule() const {
    if (!searchText || searchText->empty()) return std::nullopt;
    return Rule{foundation::UUID(), true, Rule::Part::any, Rule::Position::contain, *searchText};
}

std::vector<Rule> Filter::activeRules() const {
    std::vector<Rule> active;
    if (!isRulesEnabled) return active;
    for (const Rule& rule : rules)
        if (rule.isEnabled) active.push_back(rule);
    return active;
}

void Filter::encode(foundation::KeyedEncoder& e) const {
    e.encode("rules", rules);
    e.encode("hosts", hosts);
    e.encode("statuses", asList(statuses));
    e.encode("families", asList(families));
    e.encode("directions", asList(directions));
    e.encode("flags", flagNames(flags));
    e.encodeIfPresent("searchText", searchText);
    e.encode("isHTTP", isHTTP);
    e.encode("isRulesEnabled", isRulesEnabled);
}

Filter Filter::decode(const KeyedDecoder& d) {
    Filter filter;
    filter.rules = d.decode<std::vector<Rule>>("rules");
    filter.hosts = d.decode<std::vector<EnabledItem>>("hosts");
    filter.statuses = asSet(d.decode<std::vector<Statuses>>("statuses"));
    filter.families = asSet(d.decode<std::vector<Family>>("families"));
    try {
        filter.directions = asSet(d.decode<std::vector<Direction>>("directions"));
    } catch (const DecodingError&) {
        filter.directions.clear();
    }
    filter.flags = decodeFlags(d.at("flags"));
    try {
        filter.searchText = d.decodeIfPresent<std::string>("searchText");
    } catch (const DecodingError&) {
        filter.searchText.reset();
    }
    filter.isHTTP = d.decode<bool>("isHTTP");
    try {
        filter.isRulesEnabled = d.decode<bool>("isRulesEnabled");
    } catch (const DecodingError&) {
        filter.isRulesEnabled = false;
    }
    return filter;
}

bool matchesHosts(const std::vector<EnabledItem>& hosts, std::string_view host) {
    bool anyEnabled = false;
    for (const EnabledItem& item : hosts) {
        if (!item.isEnabled) continue;
        anyEnabled = true;
        if (foundation::matchesWildcard(host, item.name)) return true;
    }
    return !anyEnabled;
}

}  // namespace tarn
