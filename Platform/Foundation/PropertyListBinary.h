#pragma once
// The binary property-list format ("bplist00") of our own, in time linear in the size of the list.
//
// Writing: strings that are ASCII are stored as such, others as UTF-16 (invalid UTF-8 sequences become
// U+FFFD); integers in the fewest bytes (negative ones in eight); reals and dates as 8-byte doubles; an explicit
// null as the string "$null". Short strings and integers are stored once and referred to wherever they occur.
//
// Reading trusts nothing in the input: every offset, count and reference is checked against the bounds of the
// data before it is followed, strings are read with their lengths, nesting deeper than 512 levels and shared
// values that would expand without bound are refused. Any fault throws DecodingError (dataCorrupted) with the
// coding path of the value where it was met.

#include <cstddef>
#include <cstdint>

#include "Platform/Foundation/Value.h"

namespace foundation::binary_plist {

Data write(const Value& value);
// The data must start with "bplist00".
Value read(const std::uint8_t* bytes, std::size_t size);

}  // namespace foundation::binary_plist
