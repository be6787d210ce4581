// The engine's options file, arbitrary text: never a crash; a file that does not decode is a DecodingError
// (the host's clear refusal), and options that decode write out as a dictionary that decodes back to the
// same dictionary.

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/JSON.h"
#include "support/FuzzTesting.h"
#include "wirepath/ProxyOptions.h"

using namespace wirepath;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const ProxyOptions options = ProxyOptions::fromJSON(std::string_view(reinterpret_cast<const char*>(data), size));
        const foundation::Value written = options.dictionary();
        test::require(ProxyOptions::fromDictionary(written).dictionary() == written);
    } catch (const foundation::DecodingError&) {
    }
    return 0;
}
