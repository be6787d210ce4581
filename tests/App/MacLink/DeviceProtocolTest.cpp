#include "App/MacLink/DeviceProtocol.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DeviceProtocolTest, FrameStartsWithLittleEndianTypeAndLength) {
    const Bytes frame = encodeFrame(DeviceMessageType::pairingContinue, Bytes(100, 0xAB));
    ASSERT_EQ(frame.size(), 108u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 8), (Bytes{0x05, 0, 0, 0, 0x64, 0, 0, 0}));
    EXPECT_EQ(DeviceProtocol::label, "Tarnwick");
}

TEST(DeviceProtocolTest, DecodesFramesSplitAtEveryOffsetAndMerged) {
    Bytes stream = encodeFrame(DeviceMessageType::pairingResponse, Bytes{1, 2, 3});
    const Bytes second = encodeFrame(DeviceMessageType::pairingComplete, {});
    stream.insert(stream.end(), second.begin(), second.end());
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        SCOPED_TRACE(split);
        DeviceFrameDecoder decoder;
        auto first = decoder.feed(std::span(stream.data(), split));
        auto rest = decoder.feed(std::span(stream.data() + split, stream.size() - split));
        std::vector<DeviceFrame> frames = std::move(first.frames);
        frames.insert(frames.end(), rest.frames.begin(), rest.frames.end());
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].type, DeviceMessageType::pairingResponse);
        EXPECT_EQ(frames[0].payload, (Bytes{1, 2, 3}));
        EXPECT_EQ(frames[1].type, DeviceMessageType::pairingComplete);
        EXPECT_TRUE(frames[1].payload.empty());
        EXPECT_EQ(decoder.bufferedBytes(), 0u);
    }
}

TEST(DeviceProtocolTest, UnknownTypesArriveAsInvalidWithTheirPayload) {
    for (std::uint32_t raw : {14u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(raw);
        Bytes frame{0, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'};
        for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(raw >> (8 * i));
        DeviceFrameDecoder decoder;
        const auto result = decoder.feed(frame);
        ASSERT_EQ(result.frames.size(), 1u);
        EXPECT_EQ(result.frames[0].type, DeviceMessageType::invalid);
        EXPECT_EQ(result.frames[0].payload, (Bytes{'h', 'i'}));
    }
    EXPECT_FALSE(deviceMessageType(14));
    EXPECT_EQ(deviceMessageType(13), DeviceMessageType::interceptComplete);
}

TEST(DeviceProtocolTest, AnnouncedLengthOverTheCapStopsWithoutAllocating) {
    DeviceFrameDecoder decoder;
    const auto result = decoder.feed(Bytes{4, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_TRUE(result.tooLarge);
    EXPECT_TRUE(result.frames.empty());
    EXPECT_EQ(decoder.bufferedBytes(), 0u);
}

TEST(DeviceProtocolTest, HeaderReadsAsOneLittleEndianWord) {
    const DeviceProtocolHeader header{7, 0x01020304};
    const auto bytes = header.bytes();
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[static_cast<std::size_t>(i)];
    EXPECT_EQ(word & 0xFFFFFFFF, 7u);
    EXPECT_EQ(word >> 32, 0x01020304u);
    EXPECT_EQ(DeviceProtocolHeader::read(bytes).length, 0x01020304u);
    EXPECT_EQ(description(DeviceProtocolError::incorrectPairingCode), "Incorrect pairing code.");
}

}  // namespace
}  // namespace tarn
