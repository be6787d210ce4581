#pragma once
// Serves pipelined requests one at a time: while a response is owed, a further request head and
// everything after it is held (and nothing more is read from the socket) until that response has
// been written to its end (RFC 9112 9.3.2: responses go out in request order).
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include <deque>

#include "net/Pipeline.h"

namespace wirepath {

class HttpServerPipelineHandler final : public ChannelHandler {
public:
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

    bool responseOwed_ = false;    // a request head went on and its response has not ended
    bool requestEnded_ = false;    // ... and that request has ended
    bool interimResponse_ = false; // the response being written is a 1xx: its end is not the final one
    bool readPending_ = false;
    std::deque<Message> held_;
};

}  // namespace wirepath
