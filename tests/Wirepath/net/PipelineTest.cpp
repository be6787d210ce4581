#include "net/Pipeline.h"

#include <gtest/gtest.h>

#include "net/http/HttpRequestDecoder.h"
#include "net/http/HttpResponseEncoder.h"
#include "support/TestChannel.h"

namespace wirepath {
namespace {

using test::TestChannel;

// Records what it sees; optionally acts on a read.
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

// Holds every read until it is removed, then replays them: the removal protocol.
class Holder final : public ChannelHandler {
public:
    void channelRead(ChannelHandlerContext&, Message message) override { held.push_back(std::move(message)); }
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override {
        for (auto& message : held) ctx.fireChannelRead(std::move(message));
        held.clear();
        ctx.fireChannelReadComplete();
        ctx.leavePipeline(std::move(token));
    }
    std::vector<Message> held;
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

TEST(PipelineTest, RemovedHandlerReplaysWhatItHeldIntoTheHandlersAddedBehindIt) {
    std::vector<std::string> log;
    auto holder = std::make_shared<Holder>();
    TestChannel ch{holder};
    ch.writeInbound("one");
    ch.writeInbound("two");
    EXPECT_FALSE(ch.readInboundMessage());

    auto added = ch.pipeline().addAfter(*holder, std::make_shared<Probe>("late", log));
    auto removed = ch.pipeline().removeHandler<Holder>();
    ch.runPendingTasks();
    EXPECT_TRUE(added.isDone() && removed.isDone());
    EXPECT_EQ(log, (std::vector<std::string>{"late:read", "late:read"}));
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "one");
    EXPECT_EQ(ch.readInbound<ByteBuffer>()->toString(), "two");
    EXPECT_EQ(ch.pipeline().find<Holder>(), nullptr);
}

// A handler that leaves while handling a read: the read still reaches the handler behind it,
// and the next read skips the one that left.
TEST(PipelineTest, HandlerMayRemoveItselfAndAddOthersDuringDelivery) {
    std::vector<std::string> log;
    auto first = std::make_shared<Probe>("first", log);
    auto second = std::make_shared<Probe>("second", log);
    first->onRead = [&](ChannelHandlerContext& ctx) {
        ctx.pipeline().addAfter(*first, std::make_shared<Probe>("inserted", log));
        ctx.pipeline().removeHandler(*first);
    };
    TestChannel ch{{first, second}};
    ch.writeInbound("a");
    ch.writeInbound("b");
    EXPECT_EQ(log, (std::vector<std::string>{"first:read", "first:removed", "inserted:read", "second:read", "inserted:read",
                                             "second:read"}));
}

TEST(PipelineTest, AdditionIsRefusedNamingTheHandlerWhenItsInputIsNotWhatItsNeighbourEmits) {
    TestChannel ch{std::make_shared<HttpRequestDecoder>()};
    // A second request decoder takes bytes, but the first one emits request parts: that overlaps (bodies).
    auto ok = ch.pipeline().addLast(std::make_shared<HttpRequestDecoder>());
    // A response encoder emits bytes toward the head; before the decoder it sits on the byte side: fine.
    auto encoder = ch.pipeline().addFirst(std::make_shared<HttpResponseEncoder>());

    class FrameConsumer final : public ChannelHandler {
    public:
        MessageKinds inboundIn() const override { return kindBit(MessageKind::webSocketFrame); }
    };
    auto refused = ch.pipeline().addLast(std::make_shared<FrameConsumer>());
    ch.runPendingTasks();
    EXPECT_TRUE(ok.waitResult().isSuccess());
    EXPECT_TRUE(encoder.waitResult().isSuccess());
    auto error = refused.waitResult().error();
    EXPECT_TRUE(errorIs(error, ChannelErrc::handlerTypeMismatch));
    EXPECT_NE(describe(error).find("FrameConsumer"), std::string::npos) << describe(error);
    EXPECT_NE(describe(error).find("HttpRequestDecoder"), std::string::npos) << describe(error);
}

TEST(PipelineTest, TeardownRemovesEveryHandlerAndLaterAdditionsFail) {
    std::vector<std::string> log;
    TestChannel ch{{std::make_shared<Probe>("a", log), std::make_shared<Probe>("b", log)}};
    ch.closeFromPeer();
    EXPECT_EQ(log, (std::vector<std::string>{"a:removed", "b:removed"}));
    EXPECT_TRUE(ch.channel().closeFuture().isDone());
    auto late = ch.pipeline().addLast(std::make_shared<Probe>("late", log));
    ch.runPendingTasks();
    EXPECT_TRUE(errorIs(late.waitResult().error(), ChannelErrc::ioOnClosedChannel));
}

TEST(PipelineTest, LookupAndRemovalOfAMissingTypeFail) {
    TestChannel ch;
    auto lookup = ch.pipeline().handler<Holder>();
    auto removal = ch.pipeline().removeHandler<Holder>();
    ch.runPendingTasks();
    EXPECT_TRUE(errorIs(lookup.waitResult().error(), ChannelErrc::handlerNotFound));
    EXPECT_TRUE(errorIs(removal.waitResult().error(), ChannelErrc::handlerNotFound));
}

}  // namespace
}  // namespace wirepath
