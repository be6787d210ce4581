// A project document's "project.plist", arbitrary bytes, read as opening the document reads it: never a crash;
// a damaged file is a DecodingError (the document then does not open), and a project that opens saves as a
// file that opens as the same project (an optional part that did not decode is kept as it was stored).

#include <cstdint>

#include "App/Capture/Project.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/PropertyListFuzzing.h"

namespace {

tarn::Project opened(const foundation::Data& file) {
    return foundation::decode<tarn::Project>(foundation::parsePropertyList(file));
}

foundation::Data saved(const tarn::Project& project) {
    return foundation::toBinaryPropertyList(foundation::encode(project));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const foundation::Data file(data, data + size);
    tarn::Project project;
    try {
        project = opened(file);
    } catch (const foundation::DecodingError&) {
        return 0;
    }
    foundation::test::requireStableSave(foundation::test::isKeptExactly(foundation::parsePropertyList(file)),
                                        saved(project), [](const foundation::Data& again) { return saved(opened(again)); });
    return 0;
}
