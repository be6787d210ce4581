#pragma once
// Applies the response side of the match-and-replace rule the RequestEditor chose for the request under
// way: forwards, edits or drops the origin's response. It chooses no rule itself: before each request goes
// out it is told the rule (awaitMatched) or that none applies (awaitForwarded).
// In:  ResponseHead, ByteBuffer (body part), ResponseEnd.   Out: the same, edited.
// A body replaced by text replacements is held until the response's end, up to `replaceMaxSize` bytes;
// a longer one is released as it came and streams on. Parts and announcements out of order are logged
// (responseEditorIncorrectState) and discarded.
// Sits right after the first response decoder, before RequestResponder. Runs on the connection's loop.

#include <memory>
#include <string>
#include <variant>

#include "MessageEditRules.h"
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
    struct Ready {};
    struct AwaitingForwarded {};
    struct AwaitingMatched {
        Rewrite rule;
    };
    struct ForwardHead {};
    struct ForwardBody {};
    struct DropHead {};
    struct DropBody {};
    struct EditHead {
        Rewrite::Response::Edit edit;
    };
    struct EditBody {
        Rewrite::Response::Edit edit;
    };
    struct ReplaceHead {
        Rewrite::Response::Edit edit;
        ResponseHead head;
    };
    struct ReplaceBody {
        Rewrite::Response::Edit edit;
        ResponseHead head;
        ByteBuffer body;
    };
    using State = std::variant<AwaitingMatched, ReplaceHead, ReplaceBody, EditHead, EditBody, Ready, AwaitingForwarded,
                               ForwardHead, ForwardBody, DropHead, DropBody>;

    void readHead(ChannelHandlerContext& ctx, ResponseHead head);
    void readBody(ChannelHandlerContext& ctx, ByteBuffer part);
    void readEnd(ChannelHandlerContext& ctx, ResponseEnd end);
    void edit(ChannelHandlerContext& ctx, const Rewrite::Response::Edit& edit, ResponseHead head);
    bool awaitsHead() const;
    void log(LogEvent event);

    std::shared_ptr<RecordingHost> host_;
    std::string hostName_;
    EditLimits limits_;
    State state_ = Ready{};
};

}  // namespace wirepath
