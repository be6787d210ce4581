// DNS responses from the local network, arbitrary bytes: never a crash, a hang or an endless name, and the
// records read from a response, written into one again, read back the same.

#include <cstdint>
#include <cstdlib>

#include "Platform/Network/DnsMessage.h"

namespace {

bool same(const network::dns::Record& a, const network::dns::Record& b) {
    return a.name == b.name && a.type == b.type && a.ttl == b.ttl && a.target == b.target && a.port == b.port &&
           a.address == b.address;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto records = network::dns::parseResponse(std::span(data, size));
    if (!records) return 0;
    const auto again = network::dns::parseResponse(network::dns::makeResponse(*records));
    if (!again || again->size() != records->size()) std::abort();
    for (std::size_t i = 0; i < records->size(); ++i)
        if (!same((*records)[i], (*again)[i])) std::abort();
    return 0;
}
