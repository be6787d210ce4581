#pragma once
// A named switch in a list of host patterns or content types. The engine's twin has the same keys.

#include <functional>
#include <string>

#include "Platform/Foundation/Coding.h"

namespace tarn {

struct EnabledItem {
    std::string name;
    bool isEnabled = true;

    friend bool operator==(const EnabledItem&, const EnabledItem&) = default;

    void encode(foundation::KeyedEncoder& e) const {
        e.encode("name", name);
        e.encode("isEnabled", isEnabled);
    }
    static EnabledItem decode(const foundation::KeyedDecoder& d) {
        return {d.decode<std::string>("name"), d.decode<bool>("isEnabled")};
    }
};

}  // namespace tarn

// The name alone: items that differ only in `isEnabled` hash alike but are unequal.
template <>
struct std::hash<tarn::EnabledItem> {
    std::size_t operator()(const tarn::EnabledItem& item) const noexcept { return std::hash<std::string>{}(item.name); }
};
