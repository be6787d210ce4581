#pragma once
// What the engine's fuzz targets share: feeding a handler on the in-memory channel in pieces, and what came
// out of it, so that a target can check that a decoder's result does not depend on how its bytes arrived.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "net/NetError.h"
#include "support/DecoderTesting.h"

namespace wirepath::test {

// A fuzz input read as one leading choice byte and the bytes after it.
struct FuzzInput {
    std::uint8_t choice = 0;
    std::string_view bytes;

    static std::optional<FuzzInput> of(const std::uint8_t* data, std::size_t size) {
        if (size == 0) return std::nullopt;
        return FuzzInput{data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1)};
    }
};

// Writes `bytes` inbound in pieces of `pieceSize` (whole when it is 0 or larger than the bytes), as a socket
// would read them: nothing more once the channel has closed.
inline void writeInPieces(TestChannel& ch, std::string_view bytes, std::size_t pieceSize) {
    if (pieceSize == 0 || pieceSize > bytes.size()) pieceSize = bytes.size();
    if (bytes.empty()) return;
    for (std::size_t at = 0; at < bytes.size() && ch.isActive(); at += pieceSize)
        ch.writeInbound(bytes.substr(at, pieceSize));
}

// The messages that reached the tail (adjacent buffers joined) and the codes of the errors that did.
struct Outcome {
    std::vector<Message> messages;
    std::vector<std::optional<std::error_code>> errors;
    bool operator==(const Outcome&) const = default;
    bool hasError(std::error_code code) const { return std::find(errors.begin(), errors.end(), code) != errors.end(); }
};

inline Outcome outcomeOf(TestChannel& ch) {
    Outcome outcome{collectInbound(ch), {}};
    for (const auto& error : ch.takeErrors()) outcome.errors.push_back(errorCodeOf(error));
    return outcome;
}

// A broken property: abort, so that libFuzzer keeps the input (and the replay test fails).
inline void require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace wirepath::test
