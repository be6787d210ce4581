#pragma once
// A history's entries read straight from a binary property list's objects into their records, without a value
// tree in between: what opening a large project costs in time and memory is then the records themselves.
//
// It reads only the form the app writes, field by field; anything else (a key it does not know, a value of
// another kind, a form an older version wrote, a damaged object, shared values past the list's budget) gives
// nothing, and the caller then decodes the list through the value tree, which accepts or refuses it, and says
// why, exactly as it always did. So this reader never accepts what the keyed decoding would refuse, and what it
// reads equals what the keyed decoding gives.

#include <cstdint>
#include <optional>

#include "App/Model/EntryMap.h"
#include "Platform/Foundation/PropertyListBinary.h"

namespace tarn {

// The entries of the list [uuid, entry, uuid, entry, ...] at `list`, by UUID.
std::optional<EntryMap::Storage> readEntries(foundation::binary_plist::ObjectTable& table, std::uint64_t list);

}  // namespace tarn
