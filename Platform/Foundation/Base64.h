#pragma once
// Standard base64 (RFC 4648 section 4) with padding and no line breaks.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Value.h"

namespace foundation {

std::string base64Encode(const Data& data);
// Strict: the text must be padded to a multiple of four characters of the standard alphabet.
std::optional<Data> base64Decode(std::string_view text);

}  // namespace foundation
