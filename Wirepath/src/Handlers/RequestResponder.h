#pragma once
// Answers a request from a match-and-replace rule instead of sending it to the origin. The request
// editor decides, once per request, whether a rule answers it (LocalResponsePlan); this handler swallows
// such a request on its way out and, after its end (in a later turn of the loop), passes the rule's
// response inbound as if the origin had sent it: HTTP/1.1, the rule's status and headers, "content-length" set to the body's size, the body
// (none for a HEAD request), the end, then a read-complete.
// Outbound in: RequestHead, ByteBuffer (body part), RequestEnd; written on, or swallowed.
// Inbound: the origin's response parts pass through untouched.
// Sits on the upstream side after ResponseEditor, before ResponseInterceptor. Runs on the connection's loop.

#include <memory>
#include <variant>

#include "LocalResponsePlan.h"
#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class RequestResponder final : public ChannelHandler {
public:
    RequestResponder(std::shared_ptr<RecordingHost> host, Target target, std::shared_ptr<LocalResponsePlan> plan);

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kHttpResponseParts; }
    MessageKinds outboundIn() const override { return kHttpRequestParts; }
    MessageKinds outboundOut() const override { return kHttpRequestParts; }

    void write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) override;

private:
    struct Ready {};
    struct ForwardHead {};
    struct ForwardBody {};
    struct Respond {
        Rewrite::Request::Response response;
        bool isHeadRequest = false;
    };
    using State = std::variant<Respond, Ready, ForwardHead, ForwardBody>;

    void respond(ChannelHandlerContext& ctx, const Respond& respond);
    void logIncorrectState(Promise<void>& promise);

    std::shared_ptr<RecordingHost> host_;
    Target target_;
    std::shared_ptr<LocalResponsePlan> plan_;
    State state_ = Ready{};
};

}  // namespace wirepath
