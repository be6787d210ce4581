#pragma once
// Property lists to and from the value tree. The binary form is read and written by our own code
// (PropertyListBinary.h), in time linear in its size; the XML form goes through libplist. An explicit null is
// written as the string "$null" and read back as null.

#include "Platform/Foundation/Value.h"

namespace foundation {

Data toBinaryPropertyList(const Value& value);
std::string toXMLPropertyList(const Value& value);
// Reads the binary or the XML form. Trusts nothing in the bytes: anything damaged or hostile ends in
// DecodingError (dataCorrupted), with the coding path of the value where it was found when that is known.
Value parsePropertyList(const Data& bytes);

}  // namespace foundation
