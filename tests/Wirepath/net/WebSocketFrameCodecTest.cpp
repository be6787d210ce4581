#include "net/WebSocketFrameCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wirepath {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct HeaderCase {
    const char* name;
    WebSocketFrameHeader header;
    Bytes wire;  // the header bytes only
};

// The first four are the examples of RFC 6455 section 5.7.
const HeaderCase kHeaders[] = {
    {"unmasked text", {.fin = true, .opcode = 1, .maskKey = {}, .payloadLength = 5}, {0x81, 0x05}},
    {"masked text",
     {.fin = true, .opcode = 1, .maskKey = WebSocketMaskKey{0x37, 0xfa, 0x21, 0x3d}, .payloadLength = 5},
     {0x81, 0x85, 0x37, 0xfa, 0x21, 0x3d}},
    {"first fragment", {.fin = false, .opcode = 1, .maskKey = {}, .payloadLength = 3}, {0x01, 0x03}},
    {"256-byte binary", {.fin = true, .opcode = 2, .maskKey = {}, .payloadLength = 256}, {0x82, 0x7E, 0x01, 0x00}},
    {"64 KiB binary",
     {.fin = true, .opcode = 2, .maskKey = {}, .payloadLength = 65536},
     {0x82, 0x7F, 0, 0, 0, 0, 0, 1, 0, 0}},
    {"masked close, largest short length",
     {.fin = true, .opcode = 8, .maskKey = WebSocketMaskKey{1, 2, 3, 4}, .payloadLength = 125},
     {0x88, 0xFD, 1, 2, 3, 4}},
    {"masked continuation, 16-bit length",
     {.fin = true, .opcode = 0, .maskKey = WebSocketMaskKey{9, 8, 7, 6}, .payloadLength = 65535},
     {0x80, 0xFE, 0xFF, 0xFF, 9, 8, 7, 6}},
};

TEST(WebSocketFrameCodecTest, HeadersRoundTripAndWaitForEveryMissingByte) {
    for (const HeaderCase& c : kHeaders) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, kWebSocketMaxHeaderLength> written{};
        std::size_t used = writeWebSocketFrameHeader(c.header, written);
        EXPECT_EQ(Bytes(written.begin(), written.begin() + used), c.wire);

        Bytes withPayload = c.wire;
        withPayload.push_back(0x42);
        for (std::size_t available = 0; available <= withPayload.size(); ++available) {
            SCOPED_TRACE(available);
            WebSocketHeaderRead read =
                readWebSocketFrameHeader(std::span(withPayload).first(available), kWebSocketMaxFrameSize);
            if (available < c.wire.size()) {
                EXPECT_EQ(read.status, WebSocketHeaderRead::Status::needMore);
                continue;
            }
            ASSERT_EQ(read.status, WebSocketHeaderRead::Status::complete);
            EXPECT_EQ(read.headerLength, c.wire.size());
            EXPECT_EQ(read.header.fin, c.header.fin);
            EXPECT_EQ(read.header.opcode, c.header.opcode);
            EXPECT_EQ(read.header.maskKey, c.header.maskKey);
            EXPECT_EQ(read.header.payloadLength, c.header.payloadLength);
        }
    }
}

TEST(WebSocketFrameCodecTest, RefusesInvalidHeadersFromTheirFirstTellingByte) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t maxPayload;
        WebSocketFrameError expected;
        std::uint16_t closeCode;
    };
    const Case cases[] = {
        {"RSV1 set", {0xC1, 0x00}, 1024, WebSocketFrameError::reservedBitsSet, 1002},
        {"reserved data opcode", {0x83}, 1024, WebSocketFrameError::reservedOpcode, 1002},
        {"reserved control opcode", {0x8B}, 1024, WebSocketFrameError::reservedOpcode, 1002},
        {"ping without fin", {0x09}, 1024, WebSocketFrameError::fragmentedControlFrame, 1002},
        {"ping with 16-bit length", {0x89, 0x7E}, 1024, WebSocketFrameError::controlFrameTooLong, 1002},
        {"close holding one byte", {0x88, 0x01}, 1024, WebSocketFrameError::closePayloadTooShort, 1002},
        {"16-bit form for 125 bytes", {0x82, 0x7E, 0x00, 0x7D}, 1024, WebSocketFrameError::nonMinimalLength, 1002},
        {"64-bit form for 65535 bytes",
         {0x82, 0x7F, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF},
         1ull << 40,
         WebSocketFrameError::nonMinimalLength,
         1002},
        {"64-bit length with top bit",
         {0x82, 0x7F, 0x80, 0, 0, 0, 0, 0, 0, 0},
         UINT64_MAX,
         WebSocketFrameError::lengthOutOfRange,
         1002},
        // Refused on the length alone: no mask key, no payload is awaited.
        {"one byte over the maximum", {0x82, 0x7E, 0x04, 0x01}, 1024, WebSocketFrameError::frameTooLarge, 1009},
        {"announced 2^62 bytes", {0x82, 0x7F, 0x40, 0, 0, 0, 0, 0, 0, 0}, kWebSocketMaxFrameSize,
         WebSocketFrameError::frameTooLarge, 1009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebSocketHeaderRead read = readWebSocketFrameHeader(c.bytes, c.maxPayload);
        ASSERT_EQ(read.status, WebSocketHeaderRead::Status::failed);
        EXPECT_EQ(read.error, c.expected);
        EXPECT_EQ(closeCode(read.error), c.closeCode);
    }
}

TEST(WebSocketFrameCodecTest, AcceptsAFrameOfExactlyTheMaximum) {
    Bytes header{0x82, 0x7E, 0x04, 0x00};
    EXPECT_EQ(readWebSocketFrameHeader(header, 1024).status, WebSocketHeaderRead::Status::complete);
}

}  // namespace
}  // namespace wirepath
