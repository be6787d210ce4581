#pragma once
// One half of a matched pair that relays everything between two channels of one connection.
// What this channel reads, the partner writes (unchanged, without a promise) into its own
// channel from its own place, and flushes at the end of the read burst. Reads on this channel are
// held while the partner's channel is not writable and issued when it drains: back-pressure.
// When this channel goes inactive or catches an error, the partner's channel is closed; when the
// peer shuts its sending side, the partner's output is closed. An interim response read on this
// channel (InterimResponse) is written by the partner as a response head and end, and flushed.
// A partner given a failure handler (onPartnerFailed) hears of this channel's end or error
// through it instead of being closed, so it can answer its own peer first.
//   auto [client, upstream] = GlueHandler::matchedPair();
//   clientPipeline.addLast(client);  upstreamPipeline.addLast(upstream);
// Both channels run on the same event loop. Sits last in each pipeline.

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "net/Pipeline.h"

namespace wirepath {

class GlueHandler final : public ChannelHandler {
public:
    static std::pair<std::shared_ptr<GlueHandler>, std::shared_ptr<GlueHandler>> matchedPair();

    // Called on this half's loop with the error of the partner's channel (none when it only closed).
    using FailureHandler = std::function<void(std::exception_ptr error)>;
    void onPartnerFailed(FailureHandler handler) { partnerFailed_ = std::move(handler); }
    // Parts the pair: neither half acts on the other any more.
    void detach();

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void channelWritabilityChanged(ChannelHandlerContext& ctx) override;
    void userEventTriggered(ChannelHandlerContext& ctx, UserEvent event) override;
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void read(ChannelHandlerContext& ctx) override;

private:
    void partnerWrite(Message message);
    void partnerFlush();
    void partnerClose(CloseMode mode);
    void partnerEnded(std::exception_ptr error);
    bool partnerWritable() const;
    void partnerBecameWritable();

    // The partner holds this one back; the pair's cycle breaks when either leaves its pipeline.
    std::shared_ptr<GlueHandler> partner_;
    ChannelHandlerContext* context_ = nullptr;
    bool pendingRead_ = false;
    FailureHandler partnerFailed_;
};

}  // namespace wirepath
