#pragma once
// Maps keyed by UUID, stored the way the platform's coders store a dictionary whose keys are neither texts
// nor integers: one list alternating key and value, [uuid0, value0, uuid1, value1, ...], the UUID as its
// canonical text. Reading takes the list in pairs, a later duplicate key replacing an earlier one, and fails
// on a list of odd length.

#include <map>

#include "Platform/Foundation/Coding.h"

namespace tarn {
template <class T> using UUIDMap = std::map<foundation::UUID, T>;
}  // namespace tarn

template <class T> struct foundation::Coding<std::map<foundation::UUID, T>> {
    static Value encode(const std::map<UUID, T>& map) {
        Array list;
        list.reserve(map.size() * 2);
        for (const auto& [key, value] : map) {
            list.push_back(Coding<UUID>::encode(key));
            list.push_back(Coding<T>::encode(value));
        }
        return list;
    }
    static std::map<UUID, T> decode(const Decoder& d) {
        const Array* list = d.value().template get<Array>();
        if (!list) d.typeMismatch("an array");
        if (list->size() % 2 != 0) d.dataCorrupted("Expected collection of key-value pairs; encountered odd-length array instead.");
        std::map<UUID, T> map;
        for (std::size_t i = 0; i < list->size(); i += 2) {
            UUID key = Coding<UUID>::decode(d.element((*list)[i], i));
            // Lists written from a map come in key order: the hint makes each insertion constant time.
            map.insert_or_assign(map.end(), key, Coding<T>::decode(d.element((*list)[i + 1], i + 1)));
        }
        return map;
    }
};
