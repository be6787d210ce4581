#include "support/GluedRelay.h"

#include "Handlers/GlueHandler.h"
#include "net/Bootstrap.h"
#include "net/Pipeline.h"

namespace wirepath::test {

namespace {

// Records the client channel's write queue after each flush toward it.
class QueueSampler final : public ChannelHandler {
public:
    explicit QueueSampler(std::shared_ptr<std::atomic<std::size_t>> max) : max_(std::move(max)) {}
    void flush(ChannelHandlerContext& ctx) override {
        ctx.flush();
        std::size_t queued = ctx.channel().queuedWriteBytes();
        std::size_t seen = max_->load();
        while (queued > seen && !max_->compare_exchange_weak(seen, queued)) {
        }
    }

private:
    std::shared_ptr<std::atomic<std::size_t>> max_;
};

}  // namespace

GluedRelay::GluedRelay(std::string targetHost, std::uint16_t targetPort, std::size_t threads, ChannelOptions clientOptions)
    : group_(threads) {
    auto maxQueued = maxQueued_;
    auto bound = ServerBootstrap(group_)
                     .childOptions(clientOptions)
                     .childInitializer([=](Channel& client) {
                         auto glues = GlueHandler::matchedPair();
                         auto clientGlue = glues.first, upstreamGlue = glues.second;
                         auto clientPtr = client.shared_from_this();
                         ClientBootstrap(client.eventLoopPtr())
                             .initializer([upstreamGlue](Channel& upstream) { return upstream.pipeline().addLast(upstreamGlue); })
                             .connect(targetHost, targetPort)
                             .whenFailure([clientPtr](std::exception_ptr) { clientPtr->close(); });
                         return client.pipeline().addHandlers({std::make_shared<QueueSampler>(maxQueued), clientGlue});
                     })
                     .bind(*SocketAddress::fromLiteral("127.0.0.1", 0))
                     .wait();
    port_ = bound->localAddress()->port;
}

GluedRelay::~GluedRelay() { group_.shutdownGracefully(); }

}  // namespace wirepath::test
