#pragma once
// Serves pipelined requests one at a time: while a response is owed, a further request head and
// everything after it is held until that response has been written to its end (RFC 9112 9.3.2:
// responses go out in request order). Reading goes on while a response is owed, so a client that
// goes away is noticed; it stops while more than kMaximumHeldBytes are held.
// A connection that has no complete request head kHeadTimeout after it opened, or after its last
// response ended, is closed.
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include <chrono>
#include <deque>
#include <optional>

#include "net/EventLoop.h"

#include "net/Pipeline.h"

namespace wirepath {

class HttpServerPipelineHandler final : public ChannelHandler {
public:
    static constexpr std::size_t kMaximumHeldBytes = 64 * 1024;
    static constexpr std::chrono::seconds kHeadTimeout{60};

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelActive(ChannelHandlerContext& ctx) override;
    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void read(ChannelHandlerContext& ctx) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

private:
    bool mustHold(const Message& message) const;
    void pass(ChannelHandlerContext& ctx, Message message);
    void deliverHeld(ChannelHandlerContext& ctx);
    void armHeadDeadline(ChannelHandlerContext& ctx);
    void scheduleHeadDeadline(ChannelHandlerContext& ctx);
    void cancelHeadDeadline();

    bool responseOwed_ = false;    // a request head went on and its response has not ended
    bool interimResponse_ = false; // the response being written is a 1xx: its end is not the final one
    bool readPending_ = false;
    std::deque<Message> held_;
    std::size_t heldBytes_ = 0;
    std::optional<Scheduled> headDeadline_;
    EventLoop::Instant headDeadlineAt_{};
    bool awaitingHead_ = false;
};

}  // namespace wirepath
