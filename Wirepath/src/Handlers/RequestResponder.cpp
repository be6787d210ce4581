#include "Handlers/RequestResponder.h"

#include <stdexcept>

#include "MessageEditRules.h"

namespace wirepath {

namespace {
// A swallowed part counts as handled for whoever waits on its write.
void settle(Promise<void>& promise) {
    if (promise) promise.succeed();
}
}  // namespace

RequestResponder::RequestResponder(std::shared_ptr<RecordingHost> host, Target target,
                                   std::shared_ptr<LocalResponsePlan> plan)
    : host_(std::move(host)), target_(std::move(target)), plan_(std::move(plan)) {}

void RequestResponder::write(ChannelHandlerContext& ctx, Message message, Promise<void> promise) {
    std::visit(overloaded{
                   [&](RequestHead& head) {
                       if (!std::holds_alternative<Ready>(state_)) return logIncorrectState(promise);
                       if (auto response = plan_->next()) {
                           state_ = Respond{std::move(*response), head.method == "HEAD"};
                           return settle(promise);
                       }
                       state_ = ForwardHead{};
                       ctx.write(std::move(message), std::move(promise));
                   },
                   [&](ByteBuffer&) {
                       if (std::holds_alternative<Ready>(state_)) return logIncorrectState(promise);
                       if (std::holds_alternative<Respond>(state_)) return settle(promise);
                       state_ = ForwardBody{};
                       ctx.write(std::move(message), std::move(promise));
                   },
                   [&](RequestEnd&) {
                       if (std::holds_alternative<Ready>(state_)) return logIncorrectState(promise);
                       State finished = std::exchange(state_, Ready{});
                       if (auto* responding = std::get_if<Respond>(&finished)) {
                           settle(promise);
                           // Answered in a later turn of the loop, as an origin would: this end can
                           // be the second request decoder's, which overtakes the client's own end on
                           // its way through the handlers ahead of this one (the WebSocket upgrader
                           // drops a response that comes before the request it answers has ended).
                           ctx.eventLoop().execute([this, context = ctx.shared_from_this(),
                                                    answer = std::move(*responding)] {
                               if (!context->isRemoved()) respond(*context, answer);
                           });
                           return;
                       }
                       ctx.write(std::move(message), std::move(promise));
                   },
                   [&](auto&) { ctx.write(std::move(message), std::move(promise)); },
               },
               message);
}

void RequestResponder::respond(ChannelHandlerContext& ctx, const Respond& responding) {
    const Rewrite::Request::Response& rule = responding.response;
    ResponseHead head{.version = {1, 1},
                      .status = writableStatus(rule.status, *host_, LogEvent::requestResponderIncorrectState, target_.host),
                      .reason = {},
                      .headers = {}};
    head.reason = std::string(standardReason(head.status));
    for (const Header& header : rule.headers) {
        if (hasLineBreak(header.name) || hasLineBreak(header.value)) continue;
        head.headers.add(header.name, header.value);
    }
    head.headers.remove("content-length");
    head.headers.add("content-length", std::to_string(rule.bodyData.size()));
    ctx.fireChannelRead(std::move(head));
    // The answer to HEAD declares the body's length and carries none of it.
    ctx.fireChannelRead(responding.isHeadRequest ? ByteBuffer() : customBodyBuffer(rule.bodyData));
    ctx.fireChannelRead(ResponseEnd{});
    ctx.fireChannelReadComplete();
    logEvent(*host_, LogEvent::sentLocalResponse, target_.host);
}

void RequestResponder::logIncorrectState(Promise<void>& promise) {
    logEvent(*host_, LogEvent::requestResponderIncorrectState, target_.host);
    if (promise) promise.fail(std::make_exception_ptr(std::logic_error("request part out of order")));
}

}  // namespace wirepath
