#pragma once
// Maps keyed by UUID, stored the way the platform's coders store a dictionary whose keys are neither texts
// nor integers: one list alternating key and value, [uuid0, value0, uuid1, value1, ...], the UUID as its
// canonical text. Reading takes the list in pairs, a later duplicate key replacing an earlier one, and fails
// on a list of odd length.

#include <algorithm>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/Concurrent.h"

namespace tarn {
template <class T> using UUIDMap = std::map<foundation::UUID, T>;

// Reads a map stored as above, each value decoded as a T and kept as `make` makes it of that.
template <class T, class Make>
auto decodeUUIDMap(const foundation::Decoder& d, Make make)
    -> std::map<foundation::UUID, std::decay_t<decltype(make(std::declval<T&&>()))>> {
    using foundation::Coding;
    using foundation::UUID;
    using Value = std::decay_t<decltype(make(std::declval<T&&>()))>;
    constexpr std::size_t parallelPairs = 8192;
    constexpr std::size_t chunkPairs = 1024;
    const foundation::Array* list = d.value().template get<foundation::Array>();
    if (!list) d.typeMismatch("an array");
    if (list->size() % 2 != 0) d.dataCorrupted("Expected collection of key-value pairs; encountered odd-length array instead.");
    const std::size_t pairs = list->size() / 2;
    std::map<UUID, Value> map;
    if (pairs < parallelPairs) {
        for (std::size_t i = 0; i < list->size(); i += 2) {
            UUID key = Coding<UUID>::decode(d.element((*list)[i], i));
            // Lists written from a map come in key order: the hint makes each insertion constant time.
            map.insert_or_assign(map.end(), key, make(Coding<T>::decode(d.element((*list)[i + 1], i + 1))));
        }
        return map;
    }
    // A large map (a project's history) is decoded in chunks across the cores, then put together in order.
    // The list's decoder makes its path once here, so that the chunks only read it; a chunk decodes in order
    // and stops at its first failure, so the failure rethrown is the first of the list, as read one by one.
    (void)d.element((*list)[0], 0);
    const std::size_t chunks = (pairs + chunkPairs - 1) / chunkPairs;
    std::vector<std::vector<std::pair<UUID, Value>>> decoded(chunks);
    foundation::concurrentPerform(chunks, [&](std::size_t chunk) {
        const std::size_t first = chunk * chunkPairs, end = std::min(pairs, first + chunkPairs);
        auto& out = decoded[chunk];
        out.reserve(end - first);
        for (std::size_t pair = first; pair < end; ++pair) {
            const std::size_t i = 2 * pair;
            UUID key = Coding<UUID>::decode(d.element((*list)[i], i));
            out.emplace_back(key, make(Coding<T>::decode(d.element((*list)[i + 1], i + 1))));
        }
    });
    for (auto& chunk : decoded) {
        for (auto& [key, value] : chunk) map.insert_or_assign(map.end(), key, std::move(value));
    }
    return map;
}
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
        return tarn::decodeUUIDMap<T>(d, [](T&& value) -> T&& { return std::move(value); });
    }
};
