#pragma once
// Applies the response side of the match-and-replace rule the RequestEditor chose for the request under
// way: forwards, edits or drops the origin's response. It chooses no rule itself: before each request goes
// out it is told the rule (awaitMatched) or that none applies (awaitForwarded).
// In:  ResponseHead, ByteBuffer (body part), ResponseEnd.   Out: the same, edited.
// The response's body and end follow the rule's edit (BodyEditor). Parts and announcements out of order are
// logged (responseEditorIncorrectState) and discarded.
// Sits right after the first response decoder, before RequestResponder. Runs on the connection's loop.

#include <memory>
#include <string>
#include <variant>

#include "BodyEditor.h"
#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class ResponseEditor final : public ChannelHandler {
public:
    ResponseEditor(std::shared_ptr<RecordingHost> host, std::string hostName, EditLimits limits = {});

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kHttpResponseParts; }

    // The request now going out is governed by `rule`.
    void awaitMatched(const Rewrite& rule);
    // The request now going out is governed by no rule.
    void awaitForwarded();

    void channelRead(ChannelHandlerContext& ctx, Message message) override;

private:
    // What the request editor announced for the response to come.
    struct AwaitingNothing {};
    struct AwaitingForwarded {};
    struct AwaitingMatched {
        Rewrite rule;
    };
    using Awaiting = std::variant<AwaitingNothing, AwaitingForwarded, AwaitingMatched>;

    void readHead(ChannelHandlerContext& ctx, ResponseHead head);
    void edit(ChannelHandlerContext& ctx, const Rewrite::Response::Edit& edit, ResponseHead head);
    void announce(Awaiting announcement);
    void log(LogEvent event);

    std::shared_ptr<RecordingHost> host_;
    std::string hostName_;
    Awaiting awaiting_ = AwaitingNothing{};
    BodyEditor<ResponseHead> message_;
};

}  // namespace wirepath
