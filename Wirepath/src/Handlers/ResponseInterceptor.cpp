#include "Handlers/ResponseInterceptor.h"

#include "InterceptSelection.h"
#include "MessageEditRules.h"
#include "RawMessageWriter.h"
#include "net/http/HttpFraming.h"

namespace wirepath {

namespace {
constexpr std::size_t kHeldBodyReserve = 256;
}  // namespace

ResponseInterceptor::ResponseInterceptor(std::shared_ptr<RecordingHost> host, Target target,
                                         std::int64_t maxContentLength)
    : host_(std::move(host)), target_(std::move(target)), maxContentLength_(maxContentLength) {}

void ResponseInterceptor::handlerAdded(ChannelHandlerContext& ctx) { context_ = &ctx; }
void ResponseInterceptor::handlerRemoved(ChannelHandlerContext&) { context_ = nullptr; }

void ResponseInterceptor::setRequestHead(std::optional<RequestHead> head) {
    if (!std::holds_alternative<Ready>(state_)) return log(LogEvent::responseInterceptorIncorrectState);
    state_ = AwaitingResponse{std::move(head)};
}

bool ResponseInterceptor::shouldIntercept(const std::optional<RequestHead>& requestHead,
                                          const ResponseHead& responseHead) const {
    if (!host_->delegate()) return false;
    auto options = host_->options();
    if (!options->interceptResponses ||
        !passesInterceptFilters(*options, target_.host, responseHead.headers, maxContentLength_)) {
        return false;
    }
    std::optional<RequestHeadRecord> request;
    if (requestHead) request = ruleHead(*requestHead);
    return allEnabledRulesMatch(options->interceptRules, request ? &*request : nullptr, ruleHead(responseHead));
}

void ResponseInterceptor::channelRead(ChannelHandlerContext& ctx, Message message) {
    std::visit(overloaded{
                   [&](ResponseHead& head) { readHead(ctx, std::move(head)); },
                   [&](ByteBuffer& part) { readBody(ctx, std::move(part)); },
                   [&](ResponseEnd& end) { readEnd(ctx, end); },
                   [&](auto&) { ctx.fireChannelRead(std::move(message)); },
               },
               message);
}

void ResponseInterceptor::readHead(ChannelHandlerContext& ctx, ResponseHead head) {
    auto* awaiting = std::get_if<AwaitingResponse>(&state_);
    if (!awaiting) return log(LogEvent::responseInterceptorIncorrectState);
    std::optional<RequestHead> request = std::move(awaiting->request);
    if (shouldIntercept(request, head)) {
        state_ = Intercepting{std::move(request), std::move(head), ByteBuffer(kHeldBodyReserve)};
        return;
    }
    forwardHead(ctx, std::move(request), head);
}

void ResponseInterceptor::forwardHead(ChannelHandlerContext& ctx, std::optional<RequestHead> request,
                                      const ResponseHead& head) {
    // The second decoder frames a response by its request as the first did: bytes after a head that
    // cannot carry a body would be read as the next response.
    bool hasNoBody = responseHasNoBody(request, head);
    state_ = Forwarding{std::move(request), !hasNoBody && detail::isChunked(head.headers), hasNoBody};
    ctx.fireChannelRead(RawMessageWriter::writeResponseHead(head));
}

void ResponseInterceptor::readBody(ChannelHandlerContext& ctx, ByteBuffer part) {
    if (auto* forwarding = std::get_if<Forwarding>(&state_)) {
        if (forwarding->hasNoBody || (forwarding->isChunked && part.empty())) return;
        if (!forwarding->isChunked) return ctx.fireChannelRead(std::move(part));
        for (ByteBuffer& piece : RawMessageWriter::frameChunk(part)) ctx.fireChannelRead(std::move(piece));
        return;
    }
    auto* held = std::get_if<Intercepting>(&state_);
    if (!held) return log(LogEvent::responseInterceptorIncorrectState);
    held->body.writeBuffer(part);
    // A body without a declared length is held only up to the limit; past it, it goes on as it came.
    if (held->body.readableBytes() > static_cast<std::size_t>(maxContentLength_)) {
        Intercepting released = std::move(*held);
        forwardHead(ctx, std::move(released.request), released.head);
        readBody(ctx, std::move(released.body));
    }
}

void ResponseInterceptor::readEnd(ChannelHandlerContext& ctx, const ResponseEnd& end) {
    if (auto* forwarding = std::get_if<Forwarding>(&state_)) {
        bool isChunked = forwarding->isChunked;
        state_ = Ready{};
        return ctx.fireChannelRead(isChunked ? RawMessageWriter::lastChunk(end.trailers) : ByteBuffer());
    }
    auto* held = std::get_if<Intercepting>(&state_);
    if (!held) return log(LogEvent::responseInterceptorIncorrectState);
    Intercepting response = std::move(*held);
    state_ = AwaitingEditedData{};
    handToHost(ctx, std::move(response));
}

void ResponseInterceptor::handToHost(ChannelHandlerContext& ctx, Intercepting held) {
    if (responseHasNoBody(held.request, held.head)) held.body.clear();
    foundation::Data data = RawMessageWriter::heldResponse(held.head, held.body);
    log(LogEvent::interceptedResponse);
    std::weak_ptr<ResponseInterceptor> weakSelf = weak_from_this();
    auto promise = makeInterceptPromise(ctx.eventLoop(), [weakSelf](const Result<foundation::Data>& answer) {
        if (auto self = weakSelf.lock()) self->completeEdit(answer);
    });
    // The delegate may have gone since the head was selected: the response then goes on unchanged.
    auto delegate = host_->delegate();
    if (!delegate) return promise.succeed(std::move(data));
    std::optional<std::string> method, uri;
    if (held.request) {
        method = held.request->method;
        uri = held.request->uri;
    }
    delegate->interceptResponse(target_, method, uri, held.head.status, data, std::move(promise));
}

void ResponseInterceptor::completeEdit(const Result<foundation::Data>& answer) {
    if (!context_) return;
    if (!std::holds_alternative<AwaitingEditedData>(state_)) return log(LogEvent::responseInterceptorIncorrectState);
    ChannelHandlerContext& ctx = *context_;
    state_ = Ready{};
    if (!answer.isSuccess()) return ctx.close(CloseMode::all);
    const foundation::Data& bytes = answer.value();
    ctx.fireChannelRead(ByteBuffer::copyOf(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    ctx.fireChannelReadComplete();
    ctx.read();
}

void ResponseInterceptor::log(LogEvent event) { logEvent(*host_, event, target_.host); }

}  // namespace wirepath
