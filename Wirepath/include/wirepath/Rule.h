#pragma once
// A filter rule: one condition on one part of an HTTP exchange. The options' interceptRules choose, with
// them, which requests and responses are held for the host.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Foundation/Coding.h"
#include "wirepath/MessageHeads.h"

namespace wirepath {

struct Rule {
    enum class Part {
        any,  // every other part is tried in turn
        method,
        host,
        uri,
        status,
        requestHeader,
        requestBody,  // never matches in the engine
        responseHeader,
        responseBody,  // never matches in the engine
        notes,         // never matches in the engine
    };

    enum class Position { equal, notEqual, prefix, suffix, contain, notContain, wildcard, notWildcard, regex, notRegex };

    bool isEnabled = false;
    Part part = Part::any;
    Position position = Position::equal;
    std::string value{};

    // The parts that `any` tries, in declaration order.
    static std::span<const Part> matchableParts();

    // The subject tested by the position with the rule's value (foundation::matchesAt). Pure.
    static bool matches(Position position, std::string_view subject, std::string_view value);

    // Neither looks at isEnabled; skipping disabled rules belongs to the list test.
    bool matches(const RequestHeadRecord& requestHead) const;
    // Without a request head, the request parts are tested on the empty text.
    bool matches(const RequestHeadRecord* requestHead, const ResponseHeadRecord& responseHead) const;

    void encode(foundation::KeyedEncoder& e) const;
    static Rule decode(const foundation::KeyedDecoder& d);
};

// True when every enabled rule of the list matches; a list without enabled rules is always satisfied.
bool allEnabledRulesMatch(std::span<const Rule> rules, const RequestHeadRecord& requestHead);
bool allEnabledRulesMatch(std::span<const Rule> rules, const RequestHeadRecord* requestHead,
                          const ResponseHeadRecord& responseHead);

}  // namespace wirepath

namespace foundation {

template <> struct EnumCases<wirepath::Rule::Part> {
    using P = wirepath::Rule::Part;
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
        std::pair{P::notes, std::string_view("notes")},
    };
};

template <> struct EnumCases<wirepath::Rule::Position> {
    using P = wirepath::Rule::Position;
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

}  // namespace foundation
