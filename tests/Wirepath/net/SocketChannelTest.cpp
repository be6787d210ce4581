// What only real sockets show: half-closure, watermarks against a peer that stops reading,
// refused connects, a graceful shutdown with connections open.

#include "net/SocketChannel.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include "net/Bootstrap.h"
#include "net/Pipeline.h"

namespace wirepath {
namespace {

namespace asio = boost::asio;

// Reports events of the server side of one connection to the test thread.
struct Observed {
    std::mutex mutex;
    std::vector<std::string> events;
    std::shared_ptr<Channel> channel;
    std::condition_variable changed;

    void add(std::string event) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(event));
        changed.notify_all();
    }
    bool waitFor(const std::string& event) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10),
                                [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
};

class Recorder final : public ChannelHandler {
public:
    explicit Recorder(std::shared_ptr<Observed> observed) : observed_(std::move(observed)) {}
    void channelActive(ChannelHandlerContext& ctx) override {
        {
            std::lock_guard lock(observed_->mutex);
            observed_->channel = ctx.channelPtr();
        }
        observed_->add("active");
        ctx.fireChannelActive();
    }
    void channelRead(ChannelHandlerContext&, Message message) override {
        observed_->add("read:" + std::get<ByteBuffer>(message).toString());
    }
    void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) override {
        if (std::holds_alternative<ChannelInputClosed>(event)) {
            observed_->add("inputClosed");
            ctx.writeAndFlush(ByteBuffer::copyOf("still open"));
            ctx.close(CloseMode::output);
        }
    }
    void channelWritabilityChanged(ChannelHandlerContext& ctx) override {
        observed_->add(ctx.channel().isWritable() ? "writable" : "unwritable");
    }
    void channelInactive(ChannelHandlerContext&) override { observed_->add("inactive"); }

private:
    std::shared_ptr<Observed> observed_;
};

class SocketChannelTest : public ::testing::Test {
protected:
    std::uint16_t listen(ChannelOptions childOptions = {}) {
        auto bound = ServerBootstrap(group)
                         .childOptions(childOptions)
                         .childInitializer([observed = observed](Channel& channel) {
                             return channel.pipeline().addLast(std::make_shared<Recorder>(observed));
                         })
                         .bind(*SocketAddress::fromLiteral("127.0.0.1", 0))
                         .wait();
        return bound->localAddress()->port;
    }
    asio::ip::tcp::socket connectPeer(std::uint16_t port) {
        asio::ip::tcp::socket socket(context);
        socket.connect({asio::ip::make_address("127.0.0.1"), port});
        return socket;
    }

    EventLoopGroup group{2};
    asio::io_context context;
    std::shared_ptr<Observed> observed = std::make_shared<Observed>();
};

TEST_F(SocketChannelTest, HalfClosedInputLeavesTheOutputOpenWhenAllowed) {
    ChannelOptions options;
    options.allowHalfClosure = true;
    auto peer = connectPeer(listen(options));
    asio::write(peer, asio::buffer(std::string("ping")));
    peer.shutdown(asio::socket_base::shutdown_send);
    ASSERT_TRUE(observed->waitFor("inputClosed"));
    std::string reply;
    boost::system::error_code error;
    asio::read(peer, asio::dynamic_buffer(reply), error);
    EXPECT_EQ(error, asio::error::eof);
    EXPECT_EQ(reply, "still open");
    EXPECT_TRUE(observed->waitFor("inactive")) << "both directions closed: the channel closes";
}

TEST_F(SocketChannelTest, AnEndOfInputClosesTheChannelWithoutHalfClosure) {
    auto peer = connectPeer(listen());
    peer.shutdown(asio::socket_base::shutdown_send);
    EXPECT_TRUE(observed->waitFor("inactive"));
}

TEST_F(SocketChannelTest, WritabilityFollowsTheWatermarksAsAPeerStopsAndResumesReading) {
    ChannelOptions options;
    options.sendBufferSize = 4096;
    auto peer = connectPeer(listen(options));
    ASSERT_TRUE(observed->waitFor("active"));
    std::shared_ptr<Channel> channel;
    {
        std::lock_guard lock(observed->mutex);
        channel = observed->channel;
    }
    // Far more than the kernel buffers hold: the queue passes the high watermark.
    std::vector<Future<void>> writes;
    const ByteBuffer block = ByteBuffer::copyOf(std::string(16384, 'x'));
    for (int i = 0; i < 256; ++i) writes.push_back(channel->writeAndFlush(block));
    ASSERT_TRUE(observed->waitFor("unwritable"));
    std::vector<char> sink(1 << 16);
    std::size_t received = 0;
    while (received < 256u * 16384u) received += peer.read_some(asio::buffer(sink));
    EXPECT_TRUE(observed->waitFor("writable"));
    whenAllSucceed(writes, channel->eventLoop()).wait();
}

TEST_F(SocketChannelTest, ListeningPipelineMayRefuseAConnectionWhichIsThenClosed) {
    class RefuseAll final : public ChannelHandler {
    public:
        void channelRead(ChannelHandlerContext&, Message) override {}
    };
    auto bound = ServerBootstrap(group)
                     .serverInitializer([](Channel& server) { return server.pipeline().addLast(std::make_shared<RefuseAll>()); })
                     .childInitializer([observed = observed](Channel& channel) {
                         return channel.pipeline().addLast(std::make_shared<Recorder>(observed));
                     })
                     .bind(*SocketAddress::fromLiteral("127.0.0.1", 0))
                     .wait();
    auto peer = connectPeer(bound->localAddress()->port);
    char byte;
    boost::system::error_code error;
    peer.read_some(asio::buffer(&byte, 1), error);
    EXPECT_TRUE(error == asio::error::eof || error == asio::error::connection_reset) << error.message();
    std::lock_guard lock(observed->mutex);
    EXPECT_TRUE(observed->events.empty()) << "a refused child is never activated";
}

TEST_F(SocketChannelTest, ConnectToAClosedPortFailsWithTheSystemError) {
    auto server = ServerBootstrap(group).bind(*SocketAddress::fromLiteral("127.0.0.1", 0)).wait();
    auto port = server->localAddress()->port;
    server->close().wait();
    auto result = ClientBootstrap(group.next()).connect("127.0.0.1", port).waitResult();
    auto code = errorCodeOf(result.error());
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, std::errc::connection_refused);
}

TEST_F(SocketChannelTest, BindingAPortInUseFailsWithTheSystemError) {
    auto port = listen();
    auto result = ServerBootstrap(group).bind(*SocketAddress::fromLiteral("127.0.0.1", port)).waitResult();
    auto code = errorCodeOf(result.error());
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, std::errc::address_in_use);
}

TEST_F(SocketChannelTest, ClientResolvesNamesAndBothEndsSeeTheirAddresses) {
    auto port = listen();
    auto channel = ClientBootstrap(group.next()).connect("localhost", port).wait();
    ASSERT_TRUE(observed->waitFor("active"));
    EXPECT_EQ(channel->remoteAddress()->port, port);
    channel->writeAndFlush(ByteBuffer::copyOf("hi")).wait();
    EXPECT_TRUE(observed->waitFor("read:hi"));
    std::lock_guard lock(observed->mutex);
    EXPECT_EQ(observed->channel->remoteAddress(), channel->localAddress());
}

TEST_F(SocketChannelTest, GracefulShutdownClosesOpenConnections) {
    auto peer = connectPeer(listen());
    ASSERT_TRUE(observed->waitFor("active"));
    group.shutdownGracefully();
    EXPECT_TRUE(observed->waitFor("inactive"));
    char byte;
    boost::system::error_code error;
    peer.read_some(asio::buffer(&byte, 1), error);
    EXPECT_EQ(error, asio::error::eof);
}

}  // namespace
}  // namespace wirepath
