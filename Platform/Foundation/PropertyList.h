#pragma once
// Property lists to and from the value tree, over libplist.
// An explicit null is written as the string "$null" and read back as null.

#include "Platform/Foundation/Value.h"

namespace foundation {

Data toBinaryPropertyList(const Value& value);
std::string toXMLPropertyList(const Value& value);
// Reads the binary or the XML form. Throws DecodingError (dataCorrupted) on anything else.
Value parsePropertyList(const Data& bytes);

}  // namespace foundation
