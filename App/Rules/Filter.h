#pragma once
// The list filter of a history: which captured items a list shows. Every criterion that is empty restricts
// nothing; the others must all hold. HTTP lists ignore `directions`, WebSocket lists `statuses` and `families`.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "App/Model/Family.h"
#include "App/Model/Flag.h"
#include "App/Model/WebSocket.h"
#include "App/Rules/EnabledItem.h"
#include "App/Rules/Rule.h"
#include "Platform/Foundation/Coding.h"

namespace tarn {

// HTTP status classes: case k covers the codes from 100·k + 100 up to 100·k + 199.
enum class Statuses { oneHundreds, twoHundreds, threeHundreds, fourHundreds, fiveHundreds };
inline constexpr std::array allStatuses{Statuses::oneHundreds, Statuses::twoHundreds, Statuses::threeHundreds,
                                        Statuses::fourHundreds, Statuses::fiveHundreds};

// The class of a status code; nothing below 100 or above 599.
std::optional<Statuses> statusClass(std::int64_t statusCode);

struct Filter {
    std::vector<Rule> rules;
    std::vector<EnabledItem> hosts;
    std::set<Statuses> statuses;
    std::set<Family> families;
    std::set<Direction> directions;
    std::set<Flag> flags;
    std::optional<std::string> searchText;
    bool isHTTP = false;
    bool isRulesEnabled = false;

    // The one disabled empty rule and nothing else. Built once.
    static const Filter& defaultFilter();

    // No search text (even an empty one counts), no hosts, statuses, families, directions or flags, and not
    // HTTP-only. `rules` and `isRulesEnabled` are not considered.
    bool isEmpty() const;

    // The rule that a present, non-empty search text stands for: enabled, any part, contain.
    std::optional<Rule> searchRule() const;
    // The enabled rules while rules are switched on; empty when they restrict nothing.
    std::vector<Rule> activeRules() const;

    void encode(foundation::KeyedEncoder& e) const;
    static Filter decode(const foundation::KeyedDecoder& d);
};

// Whether a host passes the host patterns: true when no item is enabled, else when the whole host matches
// one enabled item's name as a wildcard pattern (case-sensitive).
bool matchesHosts(const std::vector<EnabledItem>& hosts, std::string_view host);

}  // namespace tarn

template <> struct foundation::EnumCases<tarn::Statuses> {
    using S = tarn::Statuses;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{S::oneHundreds, std::string_view("oneHundreds")},
        std::pair{S::twoHundreds, std::string_view("twoHundreds")},
        std::pair{S::threeHundreds, std::string_view("threeHundreds")},
        std::pair{S::fourHundreds, std::string_view("fourHundreds")},
        std::pair{S::fiveHundreds, std::string_view("fiveHundreds")},
    };
};
