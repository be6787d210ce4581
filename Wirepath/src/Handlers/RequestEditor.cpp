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
      message_(limits,
               {.passHead = [this](ChannelHandlerContext& ctx, RequestHead head) { passHead(ctx, std::move(head)); },
                .holding = [](ChannelHandlerContext& ctx, RequestHead& head) { answerExpectedContinue(ctx, head); },
                .outOfOrder = [this] { log(LogEvent::requestEditorIncorrectState); }}) {}

void RequestEditor::channelRead(ChannelHandlerContext& ctx, Message message) {
    message_.read(ctx, std::move(message), [&](RequestHead head) { readHead(ctx, std::move(head)); });
}

void RequestEditor::readHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (!message_.awaitsHead()) return log(LogEvent::requestEditorIncorrectState);
    auto options = host_->options();
    for (std::string_view name : kProxyHeaders) head.headers.remove(name);
    if (options->requestConnectionClose) head.headers.replaceOrAdd("connection", "close");
    if (options->removeCacheHeaders) {
        for (std::string_view name : kCacheValidators) head.headers.remove(name);
    }

    const Rewrite* rule = firstMatchingRewrite(options->rewrites, target_.isSSL, ruleHead(head));
    if (!rule) {
        responseEditor_->awaitForwarded();
        localResponses_->plan(std::nullopt);
        return message_.forward(ctx, std::move(head));
    }
    if (removesAcceptEncoding(*rule)) head.headers.remove("accept-encoding");
    switch (rule->requestAction) {
        case Rewrite::Request::Action::forward:
            log(LogEvent::matchedRequestForwarded);
            responseEditor_->awaitMatched(*rule);
            localResponses_->plan(std::nullopt);
            return message_.forward(ctx, std::move(head));
        case Rewrite::Request::Action::respond:
            log(LogEvent::matchedRequestResponded);
            answerExpectedContinue(ctx, head);
            localResponses_->plan(rule->requestResponse);
            return message_.forward(ctx, std::move(head));
        case Rewrite::Request::Action::drop:
            log(LogEvent::matchedRequestDropped);
            return message_.drop();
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
    responseEditor_->awaitMatched(rule);
    localResponses_->plan(std::nullopt);
    message_.edit(ctx, edit, std::move(head));
}

void RequestEditor::passHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (beforeHeadGoesOn_) beforeHeadGoesOn_(head);
    ctx.fireChannelRead(std::move(head));
}

void RequestEditor::log(LogEvent event) { logEvent(*host_, event, target_.host); }

}  // namespace wirepath
