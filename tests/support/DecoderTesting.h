#pragma once
// Helpers for decoder tests: feed a byte stream split at every offset, collect what comes out.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/TestChannel.h"

namespace wirepath::test {

// Messages in order, adjacent body buffers joined (their split depends on how the bytes arrived).
inline std::vector<Message> collectInbound(TestChannel& ch) {
    std::vector<Message> messages;
    while (auto message = ch.readInboundMessage()) {
        if (auto* bytes = std::get_if<ByteBuffer>(&*message)) {
            if (bytes->empty()) continue;
            if (!messages.empty()) {
                if (auto* last = std::get_if<ByteBuffer>(&messages.back())) {
                    last->writeBuffer(*bytes);
                    continue;
                }
            }
        }
        messages.push_back(std::move(*message));
    }
    return messages;
}

// Runs `check` for the stream fed whole, byte by byte, and split in two at every offset.
inline void forEachSplit(std::string_view stream, const std::function<void(const std::vector<std::string_view>&)>& check) {
    check({stream});
    std::vector<std::string_view> bytes;
    for (std::size_t i = 0; i < stream.size(); ++i) bytes.push_back(stream.substr(i, 1));
    check(bytes);
    for (std::size_t at = 1; at < stream.size(); ++at) check({stream.substr(0, at), stream.substr(at)});
}

}  // namespace wirepath::test
