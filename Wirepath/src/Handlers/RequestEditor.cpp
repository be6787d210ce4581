#include "Handlers/RequestEditor.h"

#include "Handlers/ResponseEditor.h"

namespace wirepath {

namespace {
constexpr std::string_view kProxyHeaders[] = {"proxy-connection", "proxy-authenticate", "proxy-authorization"};
constexpr std::string_view kCacheValidators[] = {"if-modified-since", "if-none-match"};

bool removesAcceptEncoding(const Rewrite& rule) {
    return rule.responseAction == Rewrite::Response::Action::edit &&
           rule.responseEdit.bodyOption == Rewrite::BodyOption::replace;
}
}  // namespace

RequestEditor::RequestEditor(std::shared_ptr<RecordingHost> host, Target target,
                             std::shared_ptr<ResponseEditor> responseEditor,
                             std::shared_ptr<LocalResponsePlan> localResponses, EditLimits limits)
    : host_(std::move(host)),
      target_(std::move(target)),
      responseEditor_(std::move(responseEditor)),
      localResponses_(std::move(localResponses)),
      limits_(limits) {}

void RequestEditor::channelRead(ChannelHandlerContext& ctx, Message message) {
    std::visit(overloaded{
                   [&](RequestHead& head) { readHead(ctx, std::move(head)); },
                   [&](ByteBuffer& part) { readBody(ctx, std::move(part)); },
                   [&](RequestEnd& end) { readEnd(ctx, std::move(end)); },
                   [&](auto&) { ctx.fireChannelRead(std::move(message)); },
               },
               message);
}

void RequestEditor::readHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (!std::holds_alternative<Ready>(state_)) return log(LogEvent::requestEditorIncorrectState);
    auto options = host_->options();
    for (std::string_view name : kProxyHeaders) head.headers.remove(name);
    if (options->requestConnectionClose) head.headers.replaceOrAdd("connection", "close");
    if (options->removeCacheHeaders) {
        for (std::string_view name : kCacheValidators) head.headers.remove(name);
    }

    const Rewrite* rule = firstMatchingRewrite(options->rewrites, target_.isSSL, ruleHead(head));
    if (!rule) {
        state_ = ForwardHead{};
        responseEditor_->awaitForwarded();
        localResponses_->plan(std::nullopt);
        return passHead(ctx, std::move(head));
    }
    if (removesAcceptEncoding(*rule)) head.headers.remove("accept-encoding");
    switch (rule->requestAction) {
        case Rewrite::Request::Action::forward:
            log(LogEvent::matchedRequestForwarded);
            state_ = ForwardHead{};
            responseEditor_->awaitMatched(*rule);
            localResponses_->plan(std::nullopt);
            return passHead(ctx, std::move(head));
        case Rewrite::Request::Action::respond:
            log(LogEvent::matchedRequestResponded);
            answerExpectedContinue(ctx, head);
            state_ = ForwardHead{};
            localResponses_->plan(rule->requestResponse);
            return passHead(ctx, std::move(head));
        case Rewrite::Request::Action::drop:
            log(LogEvent::matchedRequestDropped);
            state_ = DropHead{};
            return;
        case Rewrite::Request::Action::edit:
            log(LogEvent::matchedRequestEdited);
            return edit(ctx, *rule, std::move(head));
    }
}

void RequestEditor::edit(ChannelHandlerContext& ctx, const Rewrite& rule, RequestHead head) {
    const Rewrite::Request::Edit& edit = rule.requestEdit;
    std::string uri = head.uri;
    switch (edit.uriOption) {
        case Rewrite::URIOption::original: break;
        case Rewrite::URIOption::replace: uri = applyReplaces(edit.uriReplaces, std::move(uri)); break;
        case Rewrite::URIOption::custom: uri = edit.uri; break;
    }
    // A request target is never empty and a line break would end the request line early.
    if (!uri.empty() && !hasLineBreak(uri)) head.uri = std::move(uri);
    if (edit.bodyOption == Rewrite::BodyOption::custom) frameCustomBody(edit.bodyData, head.headers);
    applyHeaderEdits(edit.headers, head.headers);
    responseEditor_->awaitMatched(rule);
    localResponses_->plan(std::nullopt);
    if (edit.bodyOption == Rewrite::BodyOption::replace && isReplaceableBody(head.headers, limits_.replaceMaxSize)) {
        answerExpectedContinue(ctx, head);
        state_ = ReplaceHead{edit, std::move(head)};
        return;
    }
    state_ = EditHead{edit};
    passHead(ctx, std::move(head));
}

void RequestEditor::readBody(ChannelHandlerContext& ctx, ByteBuffer part) {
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
                   [&](Ready&) { log(LogEvent::requestEditorIncorrectState); },
               },
               state_);
    // A body without a declared length is held only up to the limit; past it, it goes on as it came.
    if (auto* held = std::get_if<ReplaceBody>(&state_);
        held && held->body.readableBytes() > static_cast<std::size_t>(limits_.replaceMaxSize)) {
        auto released = std::move(*held);
        state_ = EditBody{std::move(released.edit)};
        passHead(ctx, std::move(released.head));
        ctx.fireChannelRead(std::move(released.body));
    }
}

void RequestEditor::readEnd(ChannelHandlerContext& ctx, RequestEnd end) {
    if (std::holds_alternative<Ready>(state_)) return log(LogEvent::requestEditorIncorrectState);
    State finished = std::exchange(state_, Ready{});
    auto endEdit = [&](const Rewrite::Request::Edit& edit) {
        if (edit.bodyOption == Rewrite::BodyOption::custom) ctx.fireChannelRead(customBodyBuffer(edit.bodyData));
        ctx.fireChannelRead(std::move(end));
    };
    std::visit(overloaded{
                   [&](ReplaceBody& held) {
                       ByteBuffer body = rewriteHeldBody(held.body, held.edit.bodyReplaces, held.head.headers);
                       passHead(ctx, std::move(held.head));
                       ctx.fireChannelRead(std::move(body));
                       ctx.fireChannelRead(std::move(end));
                   },
                   [&](ReplaceHead& held) {
                       passHead(ctx, std::move(held.head));
                       ctx.fireChannelRead(std::move(end));
                   },
                   [&](EditHead& editing) { endEdit(editing.edit); },
                   [&](EditBody& editing) { endEdit(editing.edit); },
                   [&](ForwardHead&) { ctx.fireChannelRead(std::move(end)); },
                   [&](ForwardBody&) { ctx.fireChannelRead(std::move(end)); },
                   [&](DropHead&) { ctx.close(CloseMode::all); },
                   [&](DropBody&) { ctx.close(CloseMode::all); },
                   [&](Ready&) {},
               },
               finished);
}

void RequestEditor::passHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (beforeHeadGoesOn_) beforeHeadGoesOn_(head);
    ctx.fireChannelRead(std::move(head));
}

void RequestEditor::log(LogEvent event) { logEvent(*host_, event, target_.host); }

}  // namespace wirepath
