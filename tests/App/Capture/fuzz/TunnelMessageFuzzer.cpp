// A message to the tunnel, arbitrary bytes, read as the tunnel host reads it: never a crash; anything else than
// one known message is a DecodingError, and a message read writes out as one that reads back the same.

#include <cstdint>

#include "App/Capture/TunnelMessage.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/PropertyListFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const foundation::Data bytes(data, data + size);
    tarn::TunnelMessage message;
    try {
        message = tarn::TunnelMessage::decode(bytes);
    } catch (const foundation::DecodingError&) {
        return 0;
    }
    foundation::test::requireStableSave(
        foundation::test::isKeptExactly(foundation::parsePropertyList(bytes)), message.encoded(),
        [](const foundation::Data& again) { return tarn::TunnelMessage::decode(again).encoded(); });
    return 0;
}
