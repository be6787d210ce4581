#pragma once
// Serves pipelined requests one at a time: once a request has ended, the parts of the next one are
// held (and no more is read from the socket) until the response to the current one has been
// written to its end (RFC 9112 9.3.2: responses go out in request order).
// In: request parts. Out: response parts. Sits after the HTTP server codec.

#include <deque>

#include "net/Pipeline.h"

namespace wirepath {

class HttpServerPipelineHandler final : public ChannelHandler {
public:
    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelReadComplete(ChannelHandlerContext& ctx) override;
    void read(ChannelHandlerContext& ctx) override;
    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;
    void removeHandler(ChannelHandlerContext& ctx, RemovalToken token) override;

private:
    enum class State { idle, requestInProgress, awaitingResponseEnd, responseInProgressRequestEnded };
    void deliverHeld(ChannelHandlerContext& ctx);

    bool requestEnded_ = false;   // the current request has ended; later parts are held
    bool responseEnded_ = true;   // no response is being written
    int requestsUnanswered_ = 0;  // requests passed on whose response has not ended
    bool readPending_ = false;
    bool heldReadComplete_ = false;
    std::deque<Message> held_;
};

}  // namespace wirepath
