#pragma once
// JSON text to and from the value tree.
// Dates become numbers of seconds since the reference date, data becomes standard base64 text.

#include <cstddef>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation {

struct JSONWriteOptions {
    bool prettyPrinted = false;
    bool sortedKeys = false;
};

std::string toJSON(const Value& value, JSONWriteOptions options = {});
// Containers nest at most this deep in what is read.
inline constexpr std::size_t maxJSONDepth = 512;

// Throws DecodingError (dataCorrupted) on malformed text ("The given data was not valid JSON.") and on text
// nested deeper than maxJSONDepth ("The JSON is nested too deeply.").
Value parseJSON(std::string_view text);

}  // namespace foundation
