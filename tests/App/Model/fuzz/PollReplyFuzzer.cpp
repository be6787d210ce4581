// The tunnel's reply to an events poll, arbitrary bytes: never a crash; a reply that cannot be read at all is a
// DecodingError, and in one that can, every element either decodes or is counted as skipped with its reason.
// The events read write out as a reply that reads back whole, to the same bytes. The direct reader gives what
// the reader through the value tree gives, and the direct writer the bytes of the tree's encoding.

#include <cstdint>

#include "App/Model/Events.h"
#include "Platform/Foundation/Coding.h"
#include "Platform/Foundation/PropertyList.h"
#include "support/PropertyListFuzzing.h"

using foundation::test::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const foundation::Data bytes(data, data + size);
    tarn::Events::PollReply reply;
    bool refused = false;
    try {
        reply = tarn::Events::decodePollReply(bytes);
    } catch (const foundation::DecodingError&) {
        refused = true;
    }
    tarn::Events::PollReply tree;
    try {
        tree = tarn::Events::decodePollReplyFromTree(bytes);
        require(!refused);
    } catch (const foundation::DecodingError&) {
        require(refused);
    }
    if (refused) return 0;
    require(reply.skipReasons.size() == reply.skippedCount);
    require(tree.skippedCount == reply.skippedCount && tree.skipReasons == reply.skipReasons);
    require(foundation::toBinaryPropertyList(foundation::encode(tree.events)) ==
            foundation::toBinaryPropertyList(foundation::encode(reply.events)));
    require(tarn::Events::encodePollReply(reply.events) ==
            foundation::toBinaryPropertyList(foundation::encode(reply.events)));
    foundation::test::requireStableSave(
        foundation::test::isKeptExactly(foundation::parsePropertyList(bytes)), tarn::Events::encodePollReply(reply.events),
        [](const foundation::Data& again) {
            const auto reread = tarn::Events::decodePollReply(again);
            require(reread.skippedCount == 0);
            return tarn::Events::encodePollReply(reread.events);
        });
    return 0;
}
