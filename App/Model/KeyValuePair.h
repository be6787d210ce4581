#pragma once
// One header field, and header lists: fields in message order, names as spelled, repeats kept.
// Lookups by name ignore letter case and always address the first pair of that name.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Blocks.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/CompactText.h"

namespace tarn {

// Its texts are compact: most names and many values fit in place, and a project's pairs read from its file lend
// theirs from the block their list lies in.
struct KeyValuePair {
    foundation::CompactText name;
    foundation::CompactText value;

    void encode(foundation::KeyedEncoder& e) const;
    static KeyValuePair decode(const foundation::KeyedDecoder& d);
};

// A list made as a project is read lies in the block its entry was read into, with the other lists read with it;
// any other list, and any copy, on the heap.
using HeaderList = std::vector<KeyValuePair, foundation::BlockAllocator<KeyValuePair>>;

// The position of the first pair whose lower-cased name equals `lowercaseName`, which the caller has
// already lower-cased.
std::optional<std::size_t> firstIndex(const HeaderList& headers, std::string_view lowercaseName);

// With a value: replaces the first matching pair's value in place (its name keeps its spelling), or appends
// {name as given, value}. Without a value: removes the first matching pair, if any.
void setValue(HeaderList& headers, std::optional<std::string> value, std::string_view name);

}  // namespace tarn
