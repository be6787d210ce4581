#include "App/Rules/Rule.h"

#include "Platform/Foundation/TextMatching.h"

namespace tarn {

using foundation::DecodingError;

const std::array<Rule::Part, 11> Rule::allParts{
    Part::any,           Part::method,       Part::host,           Part::uri,
    Part::status,        Part::requestHeader, Part::requestBody,   Part::responseHeader,
    Part::responseBody,  Part::socketMessage, Part::notes,
};

const std::array<Rule::Part, 10> Rule::matchableParts{
    Part::method,        Part::host,         Part::uri,            Part::status,        Part::requestHeader,
    Part::requestBody,   Part::responseHeader, Part::responseBody, Part::socketMessage, Part::notes,
};

const std::array<Rule::Position, 10> Rule::allPositions{
    Position::equal,    Position::notEqual,    Position::prefix, Position::suffix,   Position::contain,
    Position::notContain, Position::wildcard, Position::notWildcard, Position::regex, Position::notRegex,
};

const Rule& Rule::emptyRule() {
    static const Rule rule{foundation::UUID(), false, Part::any, Position::contain, ""};
    return rule;
}

bool Rule::matches(std::string_view text, Position at) const { return foundation::matchesAt(at, text, value); }

void Rule::encode(foundation::KeyedEncoder& e) const {
    e.encode("uuid", uuid);
    e.encode("isEnabled", isEnabled);
    e.encode("part", part);
    e.encode("position", position);
    e.encode("value", value);
}

Rule Rule::decode(const foundation::KeyedDecoder& d) {
    Rule rule;
    // "uuid", "isEnabled" and "position" fall back when missing or unreadable; "part" and "value" are required.
    try {
        rule.uuid = d.decode<foundation::UUID>("uuid");
    } catch (const DecodingError&) {
        rule.uuid = foundation::UUID();
    }
    try {
        rule.isEnabled = d.decode<bool>("isEnabled");
    } catch (const DecodingError&) {
        rule.isEnabled = true;
    }
    rule.part = d.decode<Part>("part");
    try {
        rule.position = d.decode<Position>("position");
    } catch (const DecodingError&) {
        rule.position = Position::contain;
    }
    rule.value = d.decode<std::string>("value");
    return rule;
}

}  // namespace tarn
