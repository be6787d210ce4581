#pragma once
// Holds a client's request until the host has edited it. A selected request is collected whole and
// handed to the delegate's interceptRequest as raw HTTP/1.x text with a promise: the bytes it completes
// the promise with go on in the request's place, a failure closes the client connection. Any other
// request is passed on at once, re-serialized (chunked bodies framed again).
// In:  RequestHead, ByteBuffer (body part), RequestEnd.   Out: ByteBuffer (raw HTTP/1.x) for the second
// request decoder. Tells the ResponseInterceptor which request went out.
// Nothing is held with nobody to answer (no delegate: no selection), and a body past `maxContentLength`
// is released as it came and streams on. Parts and answers out of order are logged
// (requestInterceptorIncorrectState) and dropped.
// Sits after RequestEditor, right before the second request decoder, while the options may hold a message of
// the connection (PipelineAssembly puts the pair in and takes it out between exchanges). Runs on the connection's loop.

#include <memory>
#include <variant>

#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class ResponseInterceptor;

class RequestInterceptor final : public ChannelHandler, public std::enable_shared_from_this<RequestInterceptor> {
public:
    static constexpr std::int64_t kMaxContentLength = 5000000;

    RequestInterceptor(std::shared_ptr<RecordingHost> host, Target target,
                       std::shared_ptr<ResponseInterceptor> responseInterceptor,
                       std::int64_t maxContentLength = kMaxContentLength);

    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }

    // Whether the current options (and a delegate to answer) select this request for the host.
    bool shouldIntercept(const RequestHead& head) const;
    static bool selects(const RecordingHost& host, const ProxyOptions& options, const std::string& targetHost,
                        const RequestHead& head, std::int64_t maxContentLength = kMaxContentLength);

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;

private:
    struct Ready {};
    struct Forwarding {
        bool isChunked = false;
    };
    struct Intercepting {
        RequestHead head;
        ByteBuffer body;
    };
    struct AwaitingData {};
    using State = std::variant<Ready, Forwarding, Intercepting, AwaitingData>;

    void readHead(ChannelHandlerContext& ctx, RequestHead head);
    void readBody(ChannelHandlerContext& ctx, ByteBuffer part);
    void readEnd(ChannelHandlerContext& ctx, const RequestEnd& end);
    void forwardHead(ChannelHandlerContext& ctx, const RequestHead& head);
    void handToHost(ChannelHandlerContext& ctx, Intercepting held);
    void completeEdit(const Result<foundation::Data>& answer);
    void log(LogEvent event);

    std::shared_ptr<RecordingHost> host_;
    Target target_;
    std::shared_ptr<ResponseInterceptor> responseInterceptor_;
    std::int64_t maxContentLength_;
    State state_ = Ready{};
    ChannelHandlerContext* context_ = nullptr;
};

}  // namespace wirepath
