#pragma once
// The shapes of the rules model's Column, Rule and Filter that the entry operations read, for testing those
// operations here. The rule matcher is the one the rules model uses.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/Model/Family.h"
#include "App/Model/Flag.h"
#include "App/Model/Text.h"
#include "App/Model/WebSocket.h"
#include "Platform/Foundation/TextMatching.h"
#include "Platform/Foundation/UUID.h"

namespace tarn::test {

struct Column {
    enum class Kind {
        id, flag, host, httpMethod, url, statusCode, contentLength, family, hasParameters, requestStartDate,
        remoteAddress, remotePort, isTLS, responseInterval, httpVersion, notes, direction, message, name,
    };
    struct SortOrder {
        enum class Order { ascending, descending };
        Kind kind;
        Order order;
    };
};

struct Rule {
    enum class Part {
        any, method, host, uri, status, requestHeader, requestBody, responseHeader, responseBody, socketMessage,
        notes,
    };
    enum class Position { equal, notEqual, prefix, suffix, contain, notContain, wildcard, notWildcard, regex, notRegex };

    foundation::UUID uuid;
    bool isEnabled = true;
    Part part = Part::any;
    Position position = Position::contain;
    std::string value;

    bool matches(std::string_view text, Position p) const { return foundation::matchesAt(p, text, value); }
};

struct EnabledItem {
    std::string name;
    bool isEnabled = true;
};

enum class Statuses { oneHundreds, twoHundreds, threeHundreds, fourHundreds, fiveHundreds };

struct Filter {
    std::vector<Rule> rules{};
    std::vector<EnabledItem> hosts{};
    std::set<Statuses> statuses{};
    std::set<Family> families{};
    std::set<Flag> flags{};
    std::set<Direction> directions{};
    std::optional<std::string> searchText{};
    bool isHTTP = false;
    bool isRulesEnabled = false;
};

}  // namespace tarn::test
