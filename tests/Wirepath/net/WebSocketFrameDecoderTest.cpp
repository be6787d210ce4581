#include "net/WebSocketFrameDecoder.h"

#include "net/NetError.h"
#include "support/TestChannel.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

using test::TestChannel;
using namespace std::string_literals;

// A masked "Hel" without fin, a ping between the fragments, the unmasked last fragment "lo",
// a 200-byte binary frame (16-bit length) and a close with status 1000.
const std::string kStream = "\x01\x83\x37\xfa\x21\x3d\x7f\x9f\x4d"s   // masked "Hel", key 37 fa 21 3d
                            + "\x89\x02hi"s                              // ping "hi"
                            + "\x80\x02lo"s                              // continuation "lo", fin
                            + "\x82\x7e\x00\xc8"s + std::string(200, 'b')
                            + "\x88\x02\x03\xe8"s;                        // close 1000

struct ExpectedFrame {
    bool fin;
    std::uint8_t opcode;
    std::optional<std::array<std::uint8_t, 4>> maskKey;
    std::string payload;  // as on the wire
};

const ExpectedFrame kFrames[] = {
    {false, 1, std::array<std::uint8_t, 4>{0x37, 0xfa, 0x21, 0x3d}, "\x7f\x9f\x4d"s},
    {true, 9, {}, "hi"},
    {true, 0, {}, "lo"},
    {true, 2, {}, std::string(200, 'b')},
    {true, 8, {}, "\x03\xe8"s},
};

TEST(WebSocketFrameDecoderTest, RelaysFramesAsTheyAreWhereverTheBytesAreCut) {
    for (std::size_t cut = 0; cut <= kStream.size(); ++cut) {
        SCOPED_TRACE(cut);
        TestChannel ch{std::make_shared<WebSocketFrameDecoder>()};
        ch.writeInbound(kStream.substr(0, cut));
        ch.writeInbound(kStream.substr(cut));
        for (const ExpectedFrame& expected : kFrames) {
            std::optional<WebSocketFrame> frame = ch.readInbound<WebSocketFrame>();
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->fin, expected.fin);
            EXPECT_EQ(frame->opcode, expected.opcode);
            EXPECT_EQ(frame->maskKey, expected.maskKey);
            EXPECT_EQ(frame->payload.toString(), expected.payload);
        }
        EXPECT_FALSE(ch.readInboundMessage());
        EXPECT_TRUE(ch.takeErrors().empty());
    }
}

TEST(WebSocketFrameDecoderTest, DropsEverythingAfterABrokenFrame) {
    TestChannel ch{std::make_shared<WebSocketFrameDecoder>(1024)};
    ch.writeInbound("\x83\x00"s);
    ch.writeInbound("\x81\x02no"s);
    EXPECT_FALSE(ch.readInboundMessage());
    EXPECT_EQ(ch.takeErrors().size(), 1u);
}

}  // namespace
}  // namespace wirepath
