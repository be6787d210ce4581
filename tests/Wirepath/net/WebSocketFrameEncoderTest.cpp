#include "net/WebSocketFrameEncoder.h"

#include "net/WebSocketFrameDecoder.h"
#include "support/TestChannel.h"

#include <gtest/gtest.h>

namespace wirepath {
namespace {

using test::TestChannel;
using namespace std::string_literals;

// RFC 6455 5.7: a masked "Hello", an unmasked ping, a 256-byte binary frame, an empty close.
const std::string kStream = "\x81\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58"s + "\x89\x05Hello"s +
                            "\x82\x7e\x01\x00"s + std::string(256, 'b') + "\x88\x00"s;

TEST(WebSocketFrameEncoderTest, EncodingDecodedFramesReproducesTheBytes) {
    // What a relay does: decode, unmask (as the recorder does), encode with the same key.
    TestChannel in{std::make_shared<WebSocketFrameDecoder>()};
    TestChannel out{std::make_shared<WebSocketFrameEncoder>()};
    in.writeInbound(kStream);
    while (std::optional<WebSocketFrame> frame = in.readInbound<WebSocketFrame>()) {
        bool isMasked = frame->maskKey.has_value();
        frame->payload = frame->unmaskedPayload();
        ByteBuffer unmasked = frame->payload;
        out.writeOutbound(std::move(*frame));
        if (isMasked) {
            EXPECT_EQ(unmasked.toString(), "Hello") << "the frame's own payload stays as it was";
        }
    }
    EXPECT_EQ(out.readOutboundBytes(), kStream);
}

}  // namespace
}  // namespace wirepath
