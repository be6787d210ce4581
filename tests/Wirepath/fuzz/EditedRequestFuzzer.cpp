// The raw request text a host hands back for a held request, arbitrary bytes: never a crash, and every text
// of the head read from it is well-formed UTF-8 (it travels on to the host's reports as JSON).

#include "RawHTTPParser.h"
#include "support/FuzzTesting.h"
#include "wirepath/TextMatching.h"

using namespace wirepath;

namespace {

void requireUTF8(const std::string& text) {
    test::require(decodingUTF8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)RawHTTPParser::parseVersion(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto head = RawHTTPParser::parse(std::span(data, size));
    if (!head) return 0;
    requireUTF8(head->method);
    requireUTF8(head->uri);
    for (const auto& [name, value] : head->headers) {
        requireUTF8(name);
        requireUTF8(value);
    }
    return 0;
}
