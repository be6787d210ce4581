#pragma once
// Applies the request side of the match-and-replace rules. Every request head loses the proxy headers
// (and, by the options, gets "connection: close" and loses its cache validators); the first enabled rule
// that matches then forwards, edits, drops or has the local responder answer the request, and the
// response editor of the same connection learns which rule governs the response.
// In:  RequestHead, ByteBuffer (body part), RequestEnd.   Out: the same, edited.
// The request's body and end follow the rule's edit (BodyEditor). Parts out of order are logged
// (requestEditorIncorrectState) and discarded.
// Sits after the WebSocket upgrader's place, before RequestInterceptor (or RequestWriter when no message is
// to be held). Runs on the connection's loop.

#include <functional>
#include <memory>

#include "BodyEditor.h"
#include "LocalResponsePlan.h"
#include "MessageEditRules.h"
#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class ResponseEditor;

class RequestEditor final : public ChannelHandler {
public:
    RequestEditor(std::shared_ptr<RecordingHost> host, Target target, std::shared_ptr<ResponseEditor> responseEditor,
                  std::shared_ptr<LocalResponsePlan> localResponses, EditLimits limits = {});

    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

    // Called with each request head as it is about to go on, edited, to the handler after this one; the
    // handlers that follow may be changed from it, since no message of this connection is between them.
    using HeadHook = std::function<void(const RequestHead&)>;
    void setBeforeHeadGoesOn(HeadHook hook) { beforeHeadGoesOn_ = std::move(hook); }

private:
    void readHead(ChannelHandlerContext& ctx, RequestHead head);
    void edit(ChannelHandlerContext& ctx, const Rewrite& rule, RequestHead head);
    void passHead(ChannelHandlerContext& ctx, RequestHead head);
    void log(LogEvent event);

    std::shared_ptr<RecordingHost> host_;
    Target target_;
    std::shared_ptr<ResponseEditor> responseEditor_;
    std::shared_ptr<LocalResponsePlan> localResponses_;
    BodyEditor<RequestHead> message_;
    HeadHook beforeHeadGoesOn_;
};

}  // namespace wirepath
