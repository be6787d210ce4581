#pragma once
// JSON text to and from the value tree.
// Dates become numbers of seconds since the reference date, data becomes standard base64 text.

#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation {

struct JSONWriteOptions {
    bool prettyPrinted = false;
    bool sortedKeys = false;
};

std::string toJSON(const Value& value, JSONWriteOptions options = {});
// Throws DecodingError (dataCorrupted, "The given data was not valid JSON.") on malformed text.
Value parseJSON(std::string_view text);

}  // namespace foundation
