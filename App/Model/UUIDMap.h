#pragma once
// Maps keyed by UUID, stored the way the platform's coders store a dictionary whose keys are neither texts
// nor integers: one list alternating key and value, [uuid0, value0, uuid1, value1, ...], the UUID as its
// canonical text. Reading takes the list in pairs, a later duplicate key replacing an earlier one, and fails
// on a list of odd length.

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/Concurrent.h"

namespace tarn {
template <class T> using UUIDMap = std::map<foundation::UUID, T>;

// A copy of a map; a large one (a project's history, copied for each save) is copied across the cores.
template <class T> UUIDMap<T> copyAcrossCores(const UUIDMap<T>& map) {
    constexpr std::size_t chunk = 1024;
    if (map.size() < 8 * chunk) return map;
    std::vector<const std::pair<const foundation::UUID, T>*> sources;
    sources.reserve(map.size());
    for (const auto& pair : map) sources.push_back(&pair);
    std::vector<std::vector<std::pair<foundation::UUID, T>>> copies((sources.size() + chunk - 1) / chunk);
    foundation::concurrentPerform(copies.size(), [&](std::size_t index) {
        const std::size_t first = index * chunk, end = std::min(sources.size(), first + chunk);
        copies[index].reserve(end - first);
        for (std::size_t i = first; i < end; ++i) copies[index].emplace_back(sources[i]->first, sources[i]->second);
    });
    UUIDMap<T> copy;
    for (auto& part : copies) {
        for (auto& [key, value] : part) copy.emplace_hint(copy.end(), key, std::move(value));
    }
    return copy;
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
        const Array* list = d.value().template get<Array>();
        if (!list) d.typeMismatch("an array");
        if (list->size() % 2 != 0) d.dataCorrupted("Expected collection of key-value pairs; encountered odd-length array instead.");
        const std::size_t pairs = list->size() / 2;
        std::map<UUID, T> map;
        if (pairs < parallelPairs) {
            for (std::size_t i = 0; i < list->size(); i += 2) {
                UUID key = Coding<UUID>::decode(d.element((*list)[i], i));
                // Lists written from a map come in key order: the hint makes each insertion constant time.
                map.insert_or_assign(map.end(), key, Coding<T>::decode(d.element((*list)[i + 1], i + 1)));
            }
            return map;
        }
        // A large map (a project's history) is decoded in chunks across the cores, then put together in order.
        // The list's decoder makes its path once here, so that the chunks only read it; a chunk decodes in order
        // and stops at its first failure, so the failure rethrown is the first of the list, as read one by one.
        (void)d.element((*list)[0], 0);
        const std::size_t chunks = (pairs + chunkPairs - 1) / chunkPairs;
        std::vector<std::vector<std::pair<UUID, T>>> decoded(chunks);
        concurrentPerform(chunks, [&](std::size_t chunk) {
            const std::size_t first = chunk * chunkPairs, end = std::min(pairs, first + chunkPairs);
            auto& out = decoded[chunk];
            out.reserve(end - first);
            for (std::size_t pair = first; pair < end; ++pair) {
                const std::size_t i = 2 * pair;
                UUID key = Coding<UUID>::decode(d.element((*list)[i], i));
                out.emplace_back(key, Coding<T>::decode(d.element((*list)[i + 1], i + 1)));
            }
        });
        for (auto& chunk : decoded) {
            for (auto& [key, value] : chunk) map.insert_or_assign(map.end(), key, std::move(value));
        }
        return map;
    }

private:
    static constexpr std::size_t parallelPairs = 8192;
    static constexpr std::size_t chunkPairs = 1024;
};
