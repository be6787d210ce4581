#include "net/WebSocketFrameDecoder.h"

#include "PeerProcess.h"
#include "net/Bootstrap.h"
#include "net/NetError.h"
#include "net/WebSocketFrameEncoder.h"
#include "support/TestChannel.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// Reads the HTTP upgrade response, then hands the connection to a frame decoder placed after it.
class UpgradeResponseReader final : public ChannelHandler {
  public:
    explicit UpgradeResponseReader(std::uint64_t maxFrameSize) : maxFrameSize_(maxFrameSize) {}

    void channelRead(ChannelHandlerContext& ctx, Message message) override {
        if (upgraded_) return ctx.fireChannelRead(std::move(message));
        received_ += std::get<ByteBuffer>(message).readableText();
        std::size_t end = received_.find("\r\n\r\n");
        if (end == std::string::npos) return;
        if (received_.rfind("HTTP/1.1 101", 0) != 0) {
            ctx.close();
            return;
        }
        upgraded_ = true;
        received_.erase(0, end + 4);
        ctx.pipeline().addAfter(*this, std::make_shared<WebSocketFrameDecoder>(maxFrameSize_));
        ctx.pipeline().removeHandler(*this);
    }
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override {
        if (!received_.empty()) ctx.fireChannelRead(ByteBuffer::copyOf(received_));
        ctx.leavePipeline(std::move(token));
    }

  private:
    std::uint64_t maxFrameSize_;
    bool upgraded_ = false;
    std::string received_;
};

// Keeps frames and errors; `finished` completes when the channel is inactive.
class FrameCollector final : public ChannelHandler {
  public:
    explicit FrameCollector(EventLoop& loop) : finished_(loop) {}
    Future<void> finished() const { return finished_.future(); }
    // Read once `finished` has completed.
    std::vector<WebSocketFrame> frames;
    std::vector<std::exception_ptr> errors;

    void channelRead(ChannelHandlerContext&, Message message) override {
        if (auto* frame = std::get_if<WebSocketFrame>(&message)) frames.push_back(std::move(*frame));
    }
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override {
        errors.push_back(std::move(error));
        ctx.close();
    }
    void channelInactive(ChannelHandlerContext& ctx) override {
        finished_.succeed();
        ctx.fireChannelInactive();
    }

  private:
    Promise<void> finished_;
};

WebSocketFrame clientFrame(bool fin, WebSocketOpcode opcode, std::string_view payload) {
    return {.fin = fin,
            .opcode = static_cast<std::uint8_t>(opcode),
            .maskKey = std::array<std::uint8_t, 4>{0x0b, 0xad, 0xf0, 0x0d},
            .payload = ByteBuffer::copyOf(payload)};
}

// A real WebSocket server (Python's websockets) that echoes every message.
TEST(WebSocketFrameDecoderPeerTest, TalksToAWebSocketEchoServer) {
    std::filesystem::path script =
        std::filesystem::temp_directory_path() / ("wirepath-ws-echo-" + std::to_string(getpid()) + ".py");
    std::ofstream(script) << R"(
import asyncio, websockets
async def echo(ws, path=None):
    async for message in ws:
        await ws.send(message)
async def main():
    async with websockets.serve(echo, "127.0.0.1", 0, compression=None, max_size=None) as server:
        print("listening", server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()
asyncio.run(main())
)";
    test::PeerProcess server({tarn::test::python(), script.string()});
    std::string output = server.readUntil("\n");
    std::filesystem::remove(script);
    ASSERT_EQ(output.rfind("listening ", 0), 0u) << output;
    auto port = static_cast<std::uint16_t>(std::stoi(output.substr(10)));

    EventLoopGroup group(1);
    auto loop = group.next();
    auto collector = std::make_shared<FrameCollector>(*loop);
    auto channel = ClientBootstrap(loop)
                       .initializer([collector](Channel& ch) {
                           return ch.pipeline().addHandlers({std::make_shared<WebSocketFrameEncoder>(),
                                                             std::make_shared<UpgradeResponseReader>(1024), collector});
                       })
                       .connect("127.0.0.1", port)
                       .wait();
    channel->writeAndFlush(ByteBuffer::copyOf("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                                              "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                              "Sec-WebSocket-Version: 13\r\n\r\n"));
    channel->writeAndFlush(clientFrame(true, WebSocketOpcode::text, "hello"));
    channel->writeAndFlush(clientFrame(false, WebSocketOpcode::text, "frag"));
    channel->writeAndFlush(clientFrame(true, WebSocketOpcode::ping, "are you there"));
    channel->writeAndFlush(clientFrame(true, WebSocketOpcode::continuation, "mented"));
    // Echoed back, this message is over our decoder's 1024-byte limit.
    channel->writeAndFlush(clientFrame(true, WebSocketOpcode::binary, std::string(2000, 'x')));
    collector->finished().wait();
    group.shutdownGracefully();

    // The pong is sent by the server's protocol layer, the echoes by its application: their order varies.
    std::vector<std::string> texts;
    std::vector<std::string> pongs;
    for (const WebSocketFrame& frame : collector->frames) {
        EXPECT_TRUE(frame.fin);
        EXPECT_FALSE(frame.maskKey) << "servers do not mask";
        if (frame.opcode == static_cast<std::uint8_t>(WebSocketOpcode::text)) texts.push_back(frame.payload.toString());
        if (frame.opcode == static_cast<std::uint8_t>(WebSocketOpcode::pong)) pongs.push_back(frame.payload.toString());
    }
    EXPECT_EQ(collector->frames.size(), 3u);
    EXPECT_EQ(texts, (std::vector<std::string>{"hello", "fragmented"}));
    EXPECT_EQ(pongs, std::vector<std::string>{"are you there"});
    ASSERT_EQ(collector->errors.size(), 1u);
    EXPECT_TRUE(errorIs(collector->errors[0], WebSocketFrameError::frameTooLarge)) << describe(collector->errors[0]);
}

}  // namespace
}  // namespace wirepath
