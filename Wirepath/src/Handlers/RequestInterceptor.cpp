#include "Handlers/RequestInterceptor.h"

#include "Handlers/ResponseInterceptor.h"
#include "InterceptSelection.h"
#include "MessageEditRules.h"
#include "RawHTTPParser.h"
#include "RawMessageWriter.h"
#include "net/http/HttpFraming.h"

namespace wirepath {

namespace {
constexpr std::size_t kHeldBodyReserve = 256;

// A chunk of a chunked body, framed again; an empty one is left out, since it would read as the last chunk.
void passChunk(ChannelHandlerContext& ctx, ByteBuffer part, bool isChunked) {
    if (!isChunked) return ctx.fireChannelRead(std::move(part));
    if (part.empty()) return;
    for (ByteBuffer& piece : RawMessageWriter::frameChunk(part)) ctx.fireChannelRead(std::move(piece));
}
}  // namespace

RequestInterceptor::RequestInterceptor(std::shared_ptr<RecordingHost> host, Target target,
                                       std::shared_ptr<ResponseInterceptor> responseInterceptor,
                                       std::int64_t maxContentLength)
    : host_(std::move(host)),
      target_(std::move(target)),
      responseInterceptor_(std::move(responseInterceptor)),
      maxContentLength_(maxContentLength) {}

void RequestInterceptor::handlerAdded(ChannelHandlerContext& ctx) { context_ = &ctx; }
void RequestInterceptor::handlerRemoved(ChannelHandlerContext&) { context_ = nullptr; }

bool RequestInterceptor::shouldIntercept(const RequestHead& head) const {
    return selects(*host_, *host_->options(), target_.host, head, maxContentLength_);
}

bool RequestInterceptor::selects(const RecordingHost& host, const ProxyOptions& options, const std::string& targetHost,
                                 const RequestHead& head, std::int64_t maxContentLength) {
    return options.interceptRequests && host.delegate() &&
           passesInterceptFilters(options, targetHost, head.headers, maxContentLength) &&
           allEnabledRulesMatch(options.interceptRules, ruleHead(head));
}

void RequestInterceptor::channelRead(ChannelHandlerContext& ctx, Message message) {
    std::visit(overloaded{
                   [&](RequestHead& head) { readHead(ctx, std::move(head)); },
                   [&](ByteBuffer& part) { readBody(ctx, std::move(part)); },
                   [&](RequestEnd& end) { readEnd(ctx, end); },
                   [&](auto&) { ctx.fireChannelRead(std::move(message)); },
               },
               message);
}

void RequestInterceptor::readHead(ChannelHandlerContext& ctx, RequestHead head) {
    if (!std::holds_alternative<Ready>(state_)) return log(LogEvent::requestInterceptorIncorrectState);
    if (shouldIntercept(head)) {
        answerExpectedContinue(ctx, head);
        state_ = Intercepting{std::move(head), ByteBuffer(kHeldBodyReserve)};
        return;
    }
    forwardHead(ctx, head);
}

void RequestInterceptor::forwardHead(ChannelHandlerContext& ctx, const RequestHead& head) {
    state_ = Forwarding{detail::isChunked(head.headers)};
    responseInterceptor_->setRequestHead(head);
    ctx.fireChannelRead(RawMessageWriter::writeRequestHead(head));
}

void RequestInterceptor::readBody(ChannelHandlerContext& ctx, ByteBuffer part) {
    if (auto* forwarding = std::get_if<Forwarding>(&state_)) return passChunk(ctx, std::move(part), forwarding->isChunked);
    auto* held = std::get_if<Intercepting>(&state_);
    if (!held) return log(LogEvent::requestInterceptorIncorrectState);
    held->body.writeBuffer(part);
    // A body without a declared length is held only up to the limit; past it, it goes on as it came.
    if (held->body.readableBytes() > static_cast<std::size_t>(maxContentLength_)) {
        Intercepting released = std::move(*held);
        forwardHead(ctx, released.head);
        passChunk(ctx, std::move(released.body), std::get<Forwarding>(state_).isChunked);
    }
}

void RequestInterceptor::readEnd(ChannelHandlerContext& ctx, const RequestEnd& end) {
    if (auto* forwarding = std::get_if<Forwarding>(&state_)) {
        bool isChunked = forwarding->isChunked;
        state_ = Ready{};
        return ctx.fireChannelRead(isChunked ? RawMessageWriter::lastChunk(end.trailers) : ByteBuffer());
    }
    auto* held = std::get_if<Intercepting>(&state_);
    if (!held) return log(LogEvent::requestInterceptorIncorrectState);
    Intercepting request = std::move(*held);
    state_ = AwaitingData{};
    handToHost(ctx, std::move(request));
}

void RequestInterceptor::handToHost(ChannelHandlerContext& ctx, Intercepting held) {
    foundation::Data data = RawMessageWriter::heldRequest(held.head, held.body);
    log(LogEvent::interceptedRequest);
    std::weak_ptr<RequestInterceptor> weakSelf = weak_from_this();
    auto promise = makeInterceptPromise(ctx.eventLoop(), [weakSelf](const Result<foundation::Data>& answer) {
        if (auto self = weakSelf.lock()) self->completeEdit(answer);
    });
    // The delegate may have gone since the head was selected: the request then goes on unchanged.
    auto delegate = host_->delegate();
    if (!delegate) return promise.succeed(std::move(data));
    delegate->interceptRequest(target_, held.head.method, held.head.uri, data, std::move(promise));
}

void RequestInterceptor::completeEdit(const Result<foundation::Data>& answer) {
    if (!context_) return;
    if (!std::holds_alternative<AwaitingData>(state_)) return log(LogEvent::requestInterceptorIncorrectState);
    ChannelHandlerContext& ctx = *context_;
    state_ = Ready{};
    if (!answer.isSuccess()) return ctx.close(CloseMode::all);
    const foundation::Data& bytes = answer.value();
    responseInterceptor_->setRequestHead(RawHTTPParser::parse(bytes));
    ctx.fireChannelRead(ByteBuffer::copyOf(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    ctx.fireChannelReadComplete();
    ctx.read();
}

void RequestInterceptor::log(LogEvent event) { logEvent(*host_, event, target_.host); }

}  // namespace wirepath
