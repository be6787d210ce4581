#pragma once
// Records stored as data items holding their binary property list, one per record or one per list element.

#include <optional>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"

namespace tarn::plist {

// The binary property list of a record's keyed encoding; nothing when it cannot be written.
template <class T> std::optional<foundation::Data> encodeItem(const T& value) {
    try {
        return foundation::toBinaryPropertyList(foundation::encode(value));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A record read back from its binary property list; nothing when the data is not one or does not decode.
template <class T> std::optional<T> decodeItem(const foundation::Data& data) {
    try {
        return foundation::decode<T>(foundation::parsePropertyList(data));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// One data item per element; elements that cannot be written are left out.
template <class T> foundation::Array encodeEach(const std::vector<T>& values) {
    foundation::Array items;
    for (const T& value : values)
        if (auto data = encodeItem(value)) items.emplace_back(std::move(*data));
    return items;
}

// The elements that decode, in stored order; items that are not data or do not decode are dropped.
template <class T> std::vector<T> decodeEach(const foundation::Array& items) {
    std::vector<T> values;
    for (const foundation::Value& item : items)
        if (const auto* data = item.get<foundation::Data>())
            if (auto value = decodeItem<T>(*data)) values.push_back(std::move(*value));
    return values;
}

}  // namespace tarn::plist
