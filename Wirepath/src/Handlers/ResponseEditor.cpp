#include "Handlers/ResponseEditor.h"

namespace wirepath {

ResponseEditor::ResponseEditor(std::shared_ptr<RecordingHost> host, std::string hostName, EditLimits limits)
    : host_(std::move(host)),
      hostName_(std::move(hostName)),
      message_(limits,
               {.passHead = [](ChannelHandlerContext& ctx, ResponseHead head) { ctx.fireChannelRead(std::move(head)); },
                .holding = [](ChannelHandlerContext&, ResponseHead&) {},
                .outOfOrder = [this] { log(LogEvent::responseEditorIncorrectState); }}) {}

void ResponseEditor::awaitMatched(const Rewrite& rule) { announce(AwaitingMatched{rule}); }

void ResponseEditor::awaitForwarded() { announce(AwaitingForwarded{}); }

// One announcement per response, made while no response is under way.
void ResponseEditor::announce(Awaiting announcement) {
    if (!message_.awaitsHead() || !std::holds_alternative<AwaitingNothing>(awaiting_))
        return log(LogEvent::responseEditorIncorrectState);
    awaiting_ = std::move(announcement);
}

void ResponseEditor::channelRead(ChannelHandlerContext& ctx, Message message) {
    message_.read(ctx, std::move(message), [&](ResponseHead head) { readHead(ctx, std::move(head)); });
}

void ResponseEditor::readHead(ChannelHandlerContext& ctx, ResponseHead head) {
    if (!message_.awaitsHead()) return log(LogEvent::responseEditorIncorrectState);
    Awaiting announced = std::exchange(awaiting_, AwaitingNothing{});
    std::visit(overloaded{
                   [&](AwaitingNothing&) { log(LogEvent::responseEditorIncorrectState); },
                   [&](AwaitingForwarded&) { message_.forward(ctx, std::move(head)); },
                   [&](AwaitingMatched& matched) {
                       const Rewrite& rule = matched.rule;
                       if (rule.requestAction == Rewrite::Request::Action::edit &&
                           rule.requestEdit.bodyOption == Rewrite::BodyOption::replace) {
                           head.headers.remove("accept-encoding");
                       }
                       switch (rule.responseAction) {
                           case Rewrite::Response::Action::forward:
                               log(LogEvent::matchedResponseForwarded);
                               return message_.forward(ctx, std::move(head));
                           case Rewrite::Response::Action::drop:
                               log(LogEvent::matchedResponseDropped);
                               return message_.drop();
                           case Rewrite::Response::Action::edit:
                               log(LogEvent::matchedResponseEdited);
                               return edit(ctx, rule.responseEdit, std::move(head));
                       }
                   },
               },
               announced);
}

void ResponseEditor::edit(ChannelHandlerContext& ctx, const Rewrite::Response::Edit& edit, ResponseHead head) {
    if (edit.status) {
        head.status = writableStatus(*edit.status, *host_, LogEvent::responseEditorIncorrectState, hostName_);
        head.reason = std::string(standardReason(head.status));
    }
    message_.edit(ctx, edit, std::move(head));
}

void ResponseEditor::log(LogEvent event) { logEvent(*host_, event, hostName_); }

}  // namespace wirepath
