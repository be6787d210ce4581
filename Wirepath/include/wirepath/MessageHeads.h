#pragma once
// HTTP/1 message heads as the codec delivers them, in the engine's own vocabulary: what the rule tests read
// and what transaction records are built from. Header fields keep their order, case and repeats.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wirepath/ValueRecords.h"

namespace wirepath {

struct RequestHeadRecord {
    std::string method{};  // upper case as the codec names it; an unknown method keeps its own text
    std::string uri{};     // the request target, unchanged
    int versionMajor = 1;
    int versionMinor = 1;
    std::vector<Header> headers{};
};

struct ResponseHeadRecord {
    std::int64_t status = 200;  // the reason phrase is not kept
    int versionMajor = 1;
    int versionMinor = 1;
    std::vector<Header> headers{};
};

// The first header of that name, names compared without regard to ASCII case; null when there is none.
const Header* firstHeader(const std::vector<Header>& headers, std::string_view name);

}  // namespace wirepath
