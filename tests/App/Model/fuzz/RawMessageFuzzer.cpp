// Raw HTTP/1.x parsing of arbitrary bytes: never a crash, and a parsed HTTP/1.x request prints and parses
// again (a version 2.0 request prints as "HTTP/2", which no start line names).
#include <cstdint>
#include <cstdlib>

#include "App/Model/RawMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = tarn::HTTP::parseRequest(bytes)) {
        if (request->version != tarn::HTTP::Version::http20 && !tarn::HTTP::parseRequest(request->rawData()))
            std::abort();
        (void)request->headText();
    }
    if (const auto response = tarn::HTTP::parseResponse(bytes)) {
        (void)response->rawData();
        (void)response->reasonPhrase();
    }
    (void)tarn::firstLineBreak(bytes);
    return 0;
}
