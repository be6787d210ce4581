#include "Handlers/ResponseEditor.h"

namespace wirepath {

ResponseEditor::ResponseEditor(std::shared_ptr<RecordingHost> host, std::string hostName, EditLimits limits)
    : host_(std::move(host)), hostName_(std::move(hostName)), limits_(limits) {}

void ResponseEditor::awaitMatched(const Rewrite& rule) {
    if (!std::holds_alternative<Ready>(state_)) return log(LogEvent::responseEditorIncorrectState);
    state_ = AwaitingMatched{rule};
}

void ResponseEditor::awaitForwarded() {
    if (!std::holds_alternative<Ready>(state_)) return log(LogEvent::responseEditorIncorrectState);
    state_ = AwaitingForwarded{};
}

void ResponseEditor::channelRead(ChannelHandlerContext& ctx, Message message) {
    std::visit(overloaded{
                   [&](ResponseHead& head) { readHead(ctx, std::move(head)); },
                   [&](ByteBuffer& part) { readBody(ctx, std::move(part)); },
                   [&](ResponseEnd& end) { readEnd(ctx, std::move(end)); },
                   [&](auto&) { ctx.fireChannelRead(std::move(message)); },
               },
               message);
}

bool ResponseEditor::awaitsHead() const {
    return std::holds_alternative<Ready>(state_) || std::holds_alternative<AwaitingMatched>(state_) ||
           std::holds_alternative<AwaitingForwarded>(state_);
}

void ResponseEditor::readHead(ChannelHandlerContext& ctx, ResponseHead head) {
    if (std::holds_alternative<AwaitingForwarded>(state_)) {
        state_ = ForwardHead{};
        return ctx.fireChannelRead(std::move(head));
    }
    auto* awaiting = std::get_if<AwaitingMatched>(&state_);
    if (!awaiting) return log(LogEvent::responseEditorIncorrectState);
    Rewrite rule = std::move(awaiting->rule);
    if (rule.requestAction == Rewrite::Request::Action::edit &&
        rule.requestEdit.bodyOption == Rewrite::BodyOption::replace) {
        head.headers.remove("accept-encoding");
    }
    switch (rule.responseAction) {
        case Rewrite::Response::Action::forward:
            log(LogEvent::matchedResponseForwarded);
            state_ = ForwardHead{};
            return ctx.fireChannelRead(std::move(head));
        case Rewrite::Response::Action::drop:
            log(LogEvent::matchedResponseDropped);
            state_ = DropHead{};
            return;
        case Rewrite::Response::Action::edit:
            log(LogEvent::matchedResponseEdited);
            return edit(ctx, rule.responseEdit, std::move(head));
    }
}

void ResponseEditor::edit(ChannelHandlerContext& ctx, const Rewrite::Response::Edit& edit, ResponseHead head) {
    if (edit.status) {
        head.status = writableStatus(*edit.status, *host_, LogEvent::responseEditorIncorrectState, hostName_);
        head.reason = std::string(standardReason(head.status));
    }
    if (edit.bodyOption == Rewrite::BodyOption::custom) frameCustomBody(edit.bodyData, head.headers);
    applyHeaderEdits(edit.headers, head.headers);
    if (edit.bodyOption == Rewrite::BodyOption::replace && isReplaceableBody(head.headers, limits_.replaceMaxSize)) {
        state_ = ReplaceHead{edit, std::move(head)};
        return;
    }
    state_ = EditHead{edit};
    ctx.fireChannelRead(std::move(head));
}

void ResponseEditor::readBody(ChannelHandlerContext& ctx, ByteBuffer part) {
    if (awaitsHead()) return log(LogEvent::responseEditorIncorrectState);
    std::visit(overloaded{
                   [&](ReplaceHead& held) {
                       ByteBuffer body(static_cast<std::size_t>(limits_.bufferCapacity));
                       body.writeBuffer(part);
                       state_ = ReplaceBody{std::move(held.edit), std::move(held.head), std::move(body)};
                   },
                   [&](ReplaceBody& held) { held.body.writeBuffer(part); },
                   [&](EditHead& editing) {
                       auto edit = std::move(editing.edit);
                       bool isCustom = edit.bodyOption == Rewrite::BodyOption::custom;
                       state_ = EditBody{std::move(edit)};
                       if (!isCustom) ctx.fireChannelRead(std::move(part));
                   },
                   [&](EditBody& editing) {
                       if (editing.edit.bodyOption != Rewrite::BodyOption::custom) ctx.fireChannelRead(std::move(part));
                   },
                   [&](ForwardHead&) {
                       state_ = ForwardBody{};
                       ctx.fireChannelRead(std::move(part));
                   },
                   [&](ForwardBody&) { ctx.fireChannelRead(std::move(part)); },
                   [&](DropHead&) { state_ = DropBody{}; },
                   [&](DropBody&) {},
                   [&](auto&) {},
               },
               state_);
    // A body without a declared length is held only up to the limit; past it, it goes on as it came.
    if (auto* held = std::get_if<ReplaceBody>(&state_);
        held && held->body.readableBytes() > static_cast<std::size_t>(limits_.replaceMaxSize)) {
        auto released = std::move(*held);
        state_ = EditBody{std::move(released.edit)};
        ctx.fireChannelRead(std::move(released.head));
        ctx.fireChannelRead(std::move(released.body));
    }
}

void ResponseEditor::readEnd(ChannelHandlerContext& ctx, ResponseEnd end) {
    if (awaitsHead()) return log(LogEvent::responseEditorIncorrectState);
    State finished = std::exchange(state_, Ready{});
    auto endEdit = [&](const Rewrite::Response::Edit& edit) {
        if (edit.bodyOption == Rewrite::BodyOption::custom) ctx.fireChannelRead(customBodyBuffer(edit.bodyData));
        ctx.fireChannelRead(std::move(end));
    };
    std::visit(overloaded{
                   [&](ReplaceBody& held) {
                       ByteBuffer body = rewriteHeldBody(held.body, held.edit.bodyReplaces, held.head.headers);
                       ctx.fireChannelRead(std::move(held.head));
                       ctx.fireChannelRead(std::move(body));
                       ctx.fireChannelRead(std::move(end));
                   },
                   [&](ReplaceHead& held) {
                       ctx.fireChannelRead(std::move(held.head));
                       ctx.fireChannelRead(std::move(end));
                   },
                   [&](EditHead& editing) { endEdit(editing.edit); },
                   [&](EditBody& editing) { endEdit(editing.edit); },
                   [&](ForwardHead&) { ctx.fireChannelRead(std::move(end)); },
                   [&](ForwardBody&) { ctx.fireChannelRead(std::move(end)); },
                   [&](DropHead&) { ctx.close(CloseMode::all); },
                   [&](DropBody&) { ctx.close(CloseMode::all); },
                   [&](auto&) {},
               },
               finished);
}

void ResponseEditor::log(LogEvent event) { logEvent(*host_, event, hostName_); }

}  // namespace wirepath
