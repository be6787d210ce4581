#pragma once
// Serves pipelined requests one at a time: while a response is owed, a further request head and
// everything after it is held until that response has been written to its end (RFC 9112 9.3.2:
// responses go out in request order). Reading goes on while a response is owed, so a client that
// goes away is noticed; it stops while more than kMaximumHeldBytes are held.
// A decoding error about bytes that follow complete requests takes its turn like a request: it goes
// on only once the responses to the requests ahead of it have ended, so that they are forwarded and
// answered before the unreadable bytes are refused. One inside the request under way goes on at once.
// A connection that has no complete request head kHeadTimeout after it opened, or after its last
// response ended, is closed.
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include <chrono>
#include <deque>
#include <optional>
#include <variant>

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
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void read(ChannelHandlerContext& ctx) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

private:
    // A request part, or a decoding error, waiting for its turn.
    using Held = std::variant<Message, std::exception_ptr>;

    bool waitsForItsTurn(const Held& item) const;
    void hold(Held item);
    void pass(ChannelHandlerContext& ctx, Held item);
    void deliverHeld(ChannelHandlerContext& ctx);
    void armHeadDeadline(ChannelHandlerContext& ctx);
    void scheduleHeadDeadline(ChannelHandlerContext& ctx);
    void cancelHeadDeadline();

    bool responseOwed_ = false;    // a request head went on and its response has not ended
    bool requestUnderWay_ = false; // a request head went on and its end has not
    bool interimResponse_ = false; // the response being written is a 1xx: its end is not the final one
    bool readPending_ = false;
    std::deque<Held> held_;
    std::size_t heldBytes_ = 0;
    std::optional<Scheduled> headDeadline_;
    EventLoop::Instant headDeadlineAt_{};
    bool awaitingHead_ = false;
};

}  // namespace wirepath
