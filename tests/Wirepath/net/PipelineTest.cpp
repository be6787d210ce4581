#include "net/Pipeline.h"

#include <gtest/gtest.h>

#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

// Records the order in which handlers see events, and can act on a read.
class Probe final : public ChannelHandler {
public:
    Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void channelRead(ChannelHandlerContext& ctx, Message message) override {
        log_.push_back(name_ + ":read");
        if (onRead) onRead(ctx);
        ctx.fireChannelRead(std::move(message));
    }
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override {
        log_.push_back(name_ + ":write");
        ctx.write(std::move(message), std::move(promise));
    }
    void handlerRemoved(ChannelHandlerContext&) override { log_.push_back(name_ + ":removed"); }
    std::function<void(ChannelHandlerContext&)> onRead;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(PipelineTest, InboundTravelsFromHeadOutboundFromTail) {
    std::vector<std::string> log;
    TestChannel ch{{std::make_shared<Probe>("a", log), std::make_shared<Probe>("b", log)}};
    ch.writeInbound("x");
    ch.writeOutbound(ByteBuffer::copyOf("y"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:read", "b:read", "b:write", "a:write"}));
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "x");
    EXPECT_EQ(ch.readOutboundBytes(), "y");
}

}  // namespace
}  // namespace wirepath
