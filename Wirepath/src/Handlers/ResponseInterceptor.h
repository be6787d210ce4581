#pragma once
// Holds a response from the origin until the host has edited it. A selected response is collected whole
// and handed to the delegate's interceptResponse as raw HTTP/1.x text with a promise: the bytes it
// completes the promise with go to the client in the response's place, a failure closes the upstream
// connection (and with it the client's). Any other response is passed on at once, re-serialized.
// In:  ResponseHead, ByteBuffer (body part), ResponseEnd.   Out: ByteBuffer (raw HTTP/1.x) for the second
// response decoder. Before each response the RequestInterceptor says which request went out.
// Nothing is held with nobody to answer (no delegate: no selection), and a body past `maxContentLength`
// is released as it came and streams on. Parts and answers out of order are logged
// (responseInterceptorIncorrectState) and dropped.
// Sits after RequestResponder, right before the second response decoder, while the RequestInterceptor it
// pairs with is in place. Runs on the connection's loop.

#include <memory>
#include <optional>
#include <variant>

#include "RecordingHost.h"
#include "net/Pipeline.h"

namespace wirepath {

class ResponseInterceptor final : public ChannelHandler, public std::enable_shared_from_this<ResponseInterceptor> {
public:
    static constexpr std::int64_t kMaxContentLength = 100000;

    ResponseInterceptor(std::shared_ptr<RecordingHost> host, Target target,
                        std::int64_t maxContentLength = kMaxContentLength);

    MessageKinds inboundIn() const override { return kHttpResponseParts; }
    MessageKinds inboundOut() const override { return kindBit(MessageKind::bytes); }

    // The request that went out (none when an edited request could not be read back); refused (logged)
    // while an exchange is under way.
    void setRequestHead(std::optional<RequestHead> head);
    bool shouldIntercept(const std::optional<RequestHead>& requestHead, const ResponseHead& responseHead) const;

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;

private:
    struct Ready {};
    struct AwaitingResponse {
        std::optional<RequestHead> request;
    };
    struct Forwarding {
        std::optional<RequestHead> request;
        bool isChunked = false;
        bool hasNoBody = false;
    };
    struct Intercepting {
        std::optional<RequestHead> request;
        ResponseHead head;
        ByteBuffer body;
    };
    struct AwaitingEditedData {};
    using State = std::variant<Ready, AwaitingResponse, Forwarding, Intercepting, AwaitingEditedData>;

    void readHead(ChannelHandlerContext& ctx, ResponseHead head);
    void readBody(ChannelHandlerContext& ctx, ByteBuffer part);
    void readEnd(ChannelHandlerContext& ctx, const ResponseEnd& end);
    void forwardHead(ChannelHandlerContext& ctx, std::optional<RequestHead> request, const ResponseHead& head);
    void handToHost(ChannelHandlerContext& ctx, Intercepting held);
    void completeEdit(const Result<foundation::Data>& answer);
    void log(LogEvent event);

    std::shared_ptr<RecordingHost> host_;
    Target target_;
    std::int64_t maxContentLength_;
    State state_ = Ready{};
    ChannelHandlerContext* context_ = nullptr;
};

}  // namespace wirepath
