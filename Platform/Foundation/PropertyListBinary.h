#pragma once
// The binary property-list format ("bplist00") of our own, in time linear in the size of the list.
//
// Writing: strings that are ASCII are stored as such, others as UTF-16 (invalid UTF-8 sequences become
// U+FFFD); integers in the fewest bytes (negative ones in eight); reals and dates as 8-byte doubles; an explicit
// null as the string "$null". Short strings and integers are stored once and referred to wherever they occur.
// Containers follow their children.
//
// Reading trusts nothing in the input: every offset, count and reference is checked against the bounds of the
// data before it is followed, strings are read with their lengths, nesting deeper than 512 levels and shared
// values that would expand without bound are refused. Any fault throws DecodingError (dataCorrupted) with the
// coding path of the value where it was met.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation::binary_plist {

Data write(const Value& value);

// Writes a list piece by piece, for lists too large to hold whole as one value tree: each value is written at
// once, children before their container, and only its reference is kept, to be named by a container added
// later. `referenceSize` (1, 2 or 4 bytes) bounds the number of objects.
class Writer {
public:
    explicit Writer(std::size_t referenceSize = 4);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    std::uint32_t add(const Value& value);
    std::uint32_t addString(std::string_view text);
    std::uint32_t addArray(std::span<const std::uint32_t> elements);
    // Keys are references to strings, in the order of their values.
    std::uint32_t addDictionary(std::span<const std::uint32_t> keys, std::span<const std::uint32_t> values);
    // The whole list, with `top` as its root; the writer starts over empty.
    Data finish(std::uint32_t top);

private:
    struct State;
    std::uint32_t begin();
    std::unique_ptr<State> state_;
};
// The data must start with "bplist00".
Value read(const std::uint8_t* bytes, std::size_t size);

}  // namespace foundation::binary_plist
