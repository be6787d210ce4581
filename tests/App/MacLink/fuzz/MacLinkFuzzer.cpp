// What a Mac receiver or the tunnel sends about the link, arbitrary bytes. With the first byte even: a frame
// stream, read whole and in pieces of a size that byte picks (the same frames either way), and each frame's
// payload read as every pairing message and as a receiver. With it odd: the tunnel's link-status reply.
// Never a crash; every record read writes out as a payload that reads back to the same bytes.

#include <cstdint>

#include "App/MacLink/ConnectionStatus.h"
#include "App/MacLink/DeviceMessage.h"
#include "App/MacLink/DeviceProtocol.h"
#include "support/PropertyListFuzzing.h"

using namespace tarn;
using foundation::test::require;

namespace {

bool isKeptExactly(const foundation::Data& bytes) {
    try {
        return foundation::test::isKeptExactly(foundation::parsePropertyList(bytes));
    } catch (const foundation::DecodingError&) {
        return true;
    }
}

struct Stream {
    std::vector<DeviceFrame> frames;
    bool tooLarge = false;
};

Stream read(std::span<const std::uint8_t> bytes, std::size_t pieceSize) {
    DeviceFrameDecoder decoder;
    Stream stream;
    for (std::size_t at = 0; at < bytes.size() && !stream.tooLarge; at += pieceSize) {
        auto result = decoder.feed(bytes.subspan(at, std::min(pieceSize, bytes.size() - at)));
        for (auto& frame : result.frames) stream.frames.push_back(std::move(frame));
        stream.tooLarge = result.tooLarge;
    }
    return stream;
}

template <class T> void readPayload(const std::vector<std::uint8_t>& payload) {
    const auto record = decodePayload<T>(payload);
    if (!record) return;
    foundation::test::requireStableSave(isKeptExactly(payload), propertyListPayload(*record), [](const foundation::Data& again) {
        const auto reread = decodePayload<T>(again);
        require(reread.has_value());
        return propertyListPayload(*reread);
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    if (data[0] & 1) {
        const foundation::Data reply(bytes.begin(), bytes.end());
        const auto status = decodeConnectionStatus(reply);
        if (!status) return 0;
        foundation::test::requireStableSave(isKeptExactly(reply), foundation::toBinaryPropertyList(status->encode()),
                                            [](const foundation::Data& again) {
                                                const auto reread = decodeConnectionStatus(again);
                                                require(reread.has_value());
                                                return foundation::toBinaryPropertyList(reread->encode());
                                            });
        return 0;
    }
    const Stream whole = read(bytes, bytes.size() + 1);
    const Stream pieces = read(bytes, data[0] / 2 % 16 + 1);
    require(whole.tooLarge == pieces.tooLarge && whole.frames.size() == pieces.frames.size());
    for (std::size_t i = 0; i < whole.frames.size(); ++i) {
        const DeviceFrame& frame = whole.frames[i];
        require(frame.type == pieces.frames[i].type && frame.payload == pieces.frames[i].payload);
        require(frame.payload.size() <= DeviceProtocol::maximumPayloadLength);
        readPayload<DeviceMessage::PairingRequest>(frame.payload);
        readPayload<DeviceMessage::PairingResponse>(frame.payload);
        readPayload<DeviceMessage::PairingContinue>(frame.payload);
        readPayload<DeviceMessage::PairingFailed>(frame.payload);
        readPayload<Receiver>(frame.payload);
    }
    return 0;
}
