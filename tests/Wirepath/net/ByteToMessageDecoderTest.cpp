#include "net/ByteToMessageDecoder.h"

#include <gtest/gtest.h>

#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

// Emits each complete line; at end of input, what is left as a last line.
class LineDecoder final : public ByteToMessageDecoder {
public:
    using ByteToMessageDecoder::ByteToMessageDecoder;
    std::vector<std::string> lastCalls;

protected:
    DecodingState decode(ChannelHandlerContext& ctx, ByteBuffer& buffer) override {
        auto text = buffer.readableText();
        auto newline = text.find('\n');
        if (newline == std::string_view::npos) return DecodingState::needMoreData;
        ctx.fireChannelRead(*buffer.readSlice(newline + 1));
        return DecodingState::continueDecoding;
    }
    DecodingState decodeLast(ChannelHandlerContext& ctx, ByteBuffer& buffer, bool seenEOF) override {
        lastCalls.push_back(seenEOF ? "eof" : "removal");
        if (seenEOF && !buffer.empty()) ctx.fireChannelRead(*buffer.readSlice(buffer.readableBytes()));
        return DecodingState::needMoreData;
    }
};

std::vector<std::string> inboundTexts(TestChannel& ch) {
    std::vector<std::string> texts;
    while (auto buffer = ch.readInbound<ByteBuffer>()) texts.push_back(buffer->toString());
    return texts;
}

TEST(ByteToMessageDecoderTest, CumulatesAcrossReadsAndDecodesTheRestAtEndOfInput) {
    auto decoder = std::make_shared<LineDecoder>();
    TestChannel ch{decoder};
    ch.writeInbound("one\ntw");
    ch.writeInbound("o\nthr");
    ch.writeInbound("ee");
    EXPECT_EQ(inboundTexts(ch), (std::vector<std::string>{"one\n", "two\n"}));
    ch.closeFromPeer();
    EXPECT_EQ(inboundTexts(ch), std::vector<std::string>{"three"});
    EXPECT_EQ(decoder->lastCalls, std::vector<std::string>{"eof"});
}

TEST(ByteToMessageDecoderTest, RemovalForwardsOrDropsTheUndecodedBytesByPolicy) {
    struct Case {
        std::string_view name;
        LeftoverBytes policy;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"forward", LeftoverBytes::forward, {"partial"}},
        {"drop", LeftoverBytes::drop, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto decoder = std::make_shared<LineDecoder>(DecoderOptions{.leftover = c.policy, .maximumBufferSize = std::nullopt});
        TestChannel ch{decoder};
        ch.writeInbound("partial");
        ch.pipeline().removeHandler(*decoder);
        ch.runPendingTasks();
        EXPECT_EQ(inboundTexts(ch), c.expected);
        EXPECT_EQ(decoder->lastCalls, std::vector<std::string>{"removal"});
    }
}

TEST(ByteToMessageDecoderTest, ACumulationAboveItsBoundIsAnError) {
    TestChannel ch{std::make_shared<LineDecoder>(DecoderOptions{.leftover = LeftoverBytes::forward, .maximumBufferSize = 8})};
    ch.writeInbound("12345");
    ch.writeInbound("67890");
    auto errors = ch.takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errorIs(errors[0], ChannelErrc::payloadTooLarge));
}

}  // namespace
}  // namespace wirepath
