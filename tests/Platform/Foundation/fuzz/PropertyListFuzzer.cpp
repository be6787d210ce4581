// Property-list reading of arbitrary bytes (documents, the settings suite, tunnel and Mac-link messages all
// come through it): never a crash; anything unreadable is a DecodingError; what is read writes out as a binary
// property list that reads back to the same bytes (compared as written, so that NaN compares).

#include <cstdint>

#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/PropertyListFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    foundation::Value value;
    try {
        value = foundation::parsePropertyList(foundation::Data(data, data + size));
    } catch (const foundation::DecodingError&) {
        return 0;
    }
    foundation::test::requireStableSave(foundation::test::isKeptExactly(value), foundation::toBinaryPropertyList(value),
                                        [](const foundation::Data& saved) {
                                            return foundation::toBinaryPropertyList(foundation::parsePropertyList(saved));
                                        });
    (void)foundation::toXMLPropertyList(value);
    return 0;
}
