#pragma once
// A filter rule: one condition on one part of a captured exchange.
// The engine reads the same encoding (it ignores "uuid"); a rule on `socketMessage` has no counterpart there.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct Rule {
    enum class Part {
        any,
        method,
        host,
        uri,
        status,
        requestHeader,
        requestBody,
        responseHeader,
        responseBody,
        socketMessage,
        notes,
    };

    enum class Position {
        equal,
        notEqual,
        prefix,
        suffix,
        contain,
        notContain,
        wildcard,
        notWildcard,
        regex,
        notRegex,
    };

    static const std::array<Part, 11> allParts;
    // Every part but `any`, in case order: what a rule on `any` is tried on.
    static const std::array<Part, 10> matchableParts;
    static const std::array<Position, 10> allPositions;

    foundation::UUID uuid;
    bool isEnabled = true;
    Part part = Part::any;
    Position position = Position::contain;
    std::string value;

    // Disabled, on any part, "contain", empty value. Built once; every copy shares its uuid.
    static const Rule& emptyRule();

    // Whether the text satisfies `value` under the position. Never fails: an invalid regular expression, or
    // one that runs out of time, makes `regex` false and `notRegex` true.
    bool matches(std::string_view text, Position position) const;

    // Tests a subject on one part. `textOf(part)` gives the subject's text of a part as an optional string,
    // nothing when the subject has no such part (then the test is false, also for the negative positions).
    // On `any`, the rule is tried on each matchable part in turn until one gives true.
    template <class TextOf> bool matches(Part onPart, const TextOf& textOf) const {
        if (onPart == Part::any) {
            for (Part p : matchableParts)
                if (matches(p, textOf)) return true;
            return false;
        }
        const std::optional<std::string> text = textOf(onPart);
        return text && matches(*text, position);
    }

    // Equality and hashing look at the uuid only.
    friend bool operator==(const Rule& a, const Rule& b) { return a.uuid == b.uuid; }

    void encode(foundation::KeyedEncoder& e) const;
    static Rule decode(const foundation::KeyedDecoder& d);
};

// A rule list holds for a subject when every rule holds on its own part; an empty list always holds.
template <class TextOf> bool matchesAll(const std::vector<Rule>& rules, const TextOf& textOf) {
    for (const Rule& rule : rules)
        if (!rule.matches(rule.part, textOf)) return false;
    return true;
}

}  // namespace tarn

template <>
struct std::hash<tarn::Rule> {
    std::size_t operator()(const tarn::Rule& rule) const noexcept { return std::hash<foundation::UUID>{}(rule.uuid); }
};

template <> struct foundation::EnumCases<tarn::Rule::Part> {
    using P = tarn::Rule::Part;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{P::any, std::string_view("any")},
        std::pair{P::method, std::string_view("method")},
        std::pair{P::host, std::string_view("host")},
        std::pair{P::uri, std::string_view("uri")},
        std::pair{P::status, std::string_view("status")},
        std::pair{P::requestHeader, std::string_view("requestHeader")},
        std::pair{P::requestBody, std::string_view("requestBody")},
        std::pair{P::responseHeader, std::string_view("responseHeader")},
        std::pair{P::responseBody, std::string_view("responseBody")},
        std::pair{P::socketMessage, std::string_view("socketMessage")},
        std::pair{P::notes, std::string_view("notes")},
    };
};

template <> struct foundation::EnumCases<tarn::Rule::Position> {
    using P = tarn::Rule::Position;
    static constexpr EnumForm form = EnumForm::taggedUnion;
    static constexpr std::array cases{
        std::pair{P::equal, std::string_view("equal")},
        std::pair{P::notEqual, std::string_view("notEqual")},
        std::pair{P::prefix, std::string_view("prefix")},
        std::pair{P::suffix, std::string_view("suffix")},
        std::pair{P::contain, std::string_view("contain")},
        std::pair{P::notContain, std::string_view("notContain")},
        std::pair{P::wildcard, std::string_view("wildcard")},
        std::pair{P::notWildcard, std::string_view("notWildcard")},
        std::pair{P::regex, std::string_view("regex")},
        std::pair{P::notRegex, std::string_view("notRegex")},
    };
};
