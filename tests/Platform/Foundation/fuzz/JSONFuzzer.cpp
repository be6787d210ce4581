// JSON reading of arbitrary text (the engine's options, the tunnel's start options, stored configurations):
// never a crash; malformed text is a DecodingError; what is read writes out as text that reads back to
// what was written.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/JSON.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    foundation::Value value;
    try {
        value = foundation::parseJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const foundation::DecodingError&) {
        return 0;
    }
    const foundation::JSONWriteOptions form{.prettyPrinted = (size & 1) != 0, .sortedKeys = false};
    const std::string written = foundation::toJSON(value, form);
    if (foundation::toJSON(foundation::parseJSON(written), form) != written) std::abort();
    return 0;
}
