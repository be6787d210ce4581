#pragma once
// Records each request of the client connection through a new TransactionCoordinator and tells the
// ResponseWriter of the same connection pair to expect its response.
// In:  RequestHead, ByteBuffer (body part), RequestEnd; passed on unchanged after recording.
// The coordinator gets a copy of the head without "transfer-encoding" fields. A part that does not fit
// the state is logged (requestWriterIncorrectState) and discarded. Reads of the client connection are held
// while the body files of its requests, together, are behind the network (BodyFileBacklog).
// Sits after the second request decoder, before InboundForwarder. Runs on the pair's event loop.

#include <memory>
#include <optional>
#include <variant>

#include "BodyFileBacklog.h"
#include "RecordingHost.h"
#include "net/Pipeline.h"
#include "net/SocketAddress.h"

namespace wirepath {

class ResponseWriter;
class TransactionCoordinator;

class RequestWriter final : public ChannelHandler, public std::enable_shared_from_this<RequestWriter> {
public:
    RequestWriter(std::shared_ptr<RecordingHost> host, std::optional<SocketAddress> remoteAddress, Target target,
                  std::shared_ptr<ResponseWriter> responseWriter);
    RequestWriter(std::shared_ptr<Proxy> proxy, std::optional<SocketAddress> remoteAddress, Target target,
                  std::shared_ptr<ResponseWriter> responseWriter);

    MessageKinds inboundIn() const override { return kHttpRequestParts; }
    MessageKinds inboundOut() const override { return kHttpRequestParts; }

    void handlerAdded(ChannelHandlerContext& ctx) override;
    void handlerRemoved(ChannelHandlerContext& ctx) override;
    void channelRead(ChannelHandlerContext& ctx, Message message) override;
    void channelInactive(ChannelHandlerContext& ctx) override;
    void errorCaught(ChannelHandlerContext& ctx, std::exception_ptr error) override;
    void read(ChannelHandlerContext& ctx) override;

private:
    struct Ready {};
    struct SendingRequest {
        std::shared_ptr<TransactionCoordinator> coordinator;
    };

    void logIncorrectState();
    std::shared_ptr<TransactionCoordinator> currentCoordinator() const;

    std::shared_ptr<RecordingHost> host_;
    std::optional<SocketAddress> remoteAddress_;
    Target target_;
    std::shared_ptr<ResponseWriter> responseWriter_;
    std::variant<Ready, SendingRequest> state_ = Ready{};
    ChannelHandlerContext* context_ = nullptr;
    BodyFileBacklog backlog_;
};

}  // namespace wirepath
